// What a user sees of each dialog and of the toolbar: every control whole inside its dialog, the dialogs at least
// their given sizes, labels not cut, pictures drawn for twice the size. Each dialog is shown as the window shows
// it and photographed into the build folder; the test runs at 100 % and 200 % scaling, with and without a window
// manager (PARVOLIN_SHOT_SUFFIX tells the pictures of one run from another's).

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"
#include "desktop/frmColumnSizes.h"
#include "desktop/frmOpenEDIFile.h"

#include <wx/bmpbndl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/iconbndl.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <sstream>

#include <dlfcn.h>
#include <unistd.h>

namespace {

void Command(MainFrm &frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

//! Writes the whole screen into the build folder as `name`, with the run's suffix, ".png".
void ShootScreen(const std::string &name) {
    const char *suffix = std::getenv("PARVOLIN_SHOT_SUFFIX");
    const std::string path = std::string(PARVOLIN_BINARY_DIR) + "/" + name + (suffix ? suffix : "") + ".png";
    EXPECT_NE(GrabScreen(path), "") << path;
}

//! The output of a shell command.
std::string Output(const std::string &command) {
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return text;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()))
        text += buffer.data();
    return text;
}

std::string Describe(const wxWindow &window) {
    std::ostringstream text;
    const wxRect rect = window.GetScreenRect();
    text << nxgui::ToNarrow(window.GetClassInfo()->GetClassName()) << " \"" << nxgui::ToNarrow(window.GetLabel())
         << "\" at (" << rect.x << ", " << rect.y << ") size " << rect.width << " x " << rect.height;
    return text.str();
}

//! Every shown descendant of `parent` lies inside `client` (screen coordinates); labels show their whole text.
void ExpectInside(const wxWindow &parent, const wxRect &client) {
    for (const wxWindow *child : parent.GetChildren()) {
        if (!child->IsShown())
            continue;
        EXPECT_TRUE(client.Contains(child->GetScreenRect()))
            << Describe(*child) << " outside the client area at (" << client.x << ", " << client.y << ") size "
            << client.width << " x " << client.height;
        if (dynamic_cast<const wxStaticText *>(child) || dynamic_cast<const wxCheckBox *>(child)) {
            EXPECT_GE(child->GetSize().x, child->GetBestSize().x) << Describe(*child) << " cuts its label";
            EXPECT_GE(child->GetSize().y, child->GetBestSize().y) << Describe(*child) << " cuts its label";
        }
        ExpectInside(*child, client);
    }
}

//! Shows `dialog` without its modal loop, lets it lay out, checks it and photographs it as `shot`. The dialog
//! asks for at least its given size; what a window manager then makes of it (its frame may be thinner or thicker
//! than the toolkit guessed) is not the dialog's to decide, so once shown the check is that every control lies
//! whole inside the client area.
void ExpectWhole(wxDialog &dialog, const wxSize &given, const std::string &shot) {
    SCOPED_TRACE(nxgui::ToNarrow(dialog.GetTitle()));
    EXPECT_GE(dialog.GetSize().x, given.x) << "asked width";
    EXPECT_GE(dialog.GetSize().y, given.y) << "asked height";
    dialog.Show();
    dialog.Raise();
    EXPECT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
    Pump();
    wxMilliSleep(300); // a window manager frames the dialog and may move it
    Pump();
    const wxRect client(dialog.ClientToScreen(wxPoint(0, 0)), dialog.GetClientSize());
    ExpectInside(dialog, client);
    // Centred on the main window, with or without a window manager (give or take the frames it draws).
    if (const wxWindow *parent = dialog.GetParent(); parent && parent->IsShown()) {
        const wxPoint centre = dialog.GetScreenRect().GetPosition() + dialog.GetSize() / 2;
        const wxPoint parentCentre = parent->GetScreenRect().GetPosition() + parent->GetSize() / 2;
        EXPECT_LE(std::abs(centre.x - parentCentre.x), 40) << "not centred on the main window";
        EXPECT_LE(std::abs(centre.y - parentCentre.y), 40) << "not centred on the main window";
    }
    ShootScreen(shot);
    dialog.Hide();
    Pump();
}

//! An answer for a dialog: checks it shown and cancels it.
ModalScript::Answer CheckThenCancel(const wxSize &given, const std::string &shot) {
    return [=](wxDialog &dialog) {
        ExpectWhole(dialog, given, shot);
        return wxID_CANCEL;
    };
}

//! A window whose map is the one of the bundled X12 example, loaded, and whose config.db keeps it.
struct WithMap {
    DesktopHome home;
    ModalScript user;
    Window frame{home};
    WithMap() {
        frame->Show();
        frame->HandleArguments({Example("x12-850-purchase-order.edi")});
        Pump();
    }
};

//! Waits in the event loop of a native message box for its window (this program's shown window other than the
//! main one), checks that it lies on the screen, photographs it and closes it with Escape. The box's controls
//! belong to the toolkit; its window is what the program decides.
class MessageBoxWatch : public wxTimer {
public:
    explicit MessageBoxWatch(std::string shot) : shot(std::move(shot)) { Start(200); }
    void Notify() override {
        const std::string id = FindBox();
        if (id.empty())
            return;
        if (!seen) {
            seen = true;
            wxMilliSleep(300);
            wxTheApp->Yield(true);
            const wxRect box = Geometry(id);
            int screenWidth = 0, screenHeight = 0;
            std::istringstream(Output("xdotool getdisplaygeometry")) >> screenWidth >> screenHeight;
            EXPECT_GT(box.width, 100) << shot;
            EXPECT_GT(box.height, 50) << shot;
            EXPECT_TRUE(wxRect(0, 0, screenWidth, screenHeight).Contains(box))
                << shot << " at (" << box.x << ", " << box.y << ") size " << box.width << " x " << box.height;
            ShootScreen(shot);
        }
        EXPECT_EQ(std::system(("xdotool windowfocus --sync " + id + " key Escape").c_str()), 0);
    }
    bool Seen() const { return seen; }

private:
    //! X, Y, WIDTH and HEIGHT of a window, in screen pixels.
    static wxRect Geometry(const std::string &id) {
        std::map<std::string, int> values;
        std::istringstream lines(Output("xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(lines, line);)
            values[line.substr(0, line.find('='))] = std::atoi(line.substr(line.find('=') + 1).c_str());
        return wxRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }
    static std::string FindBox() {
        std::istringstream ids(Output("xdotool search --onlyvisible --pid " + std::to_string(getpid())));
        for (std::string id; std::getline(ids, id);) {
            const std::string name = Output("xdotool getwindowname " + id);
            if (name.rfind("Parvolin", 0) != 0 && Geometry(id).width > 1)
                return id;
        }
        return {};
    }

    std::string shot;
    bool seen = false;
};

//! Whether two pictures have the same size and the same pixels (colour and transparency).
bool SamePixels(const wxImage &a, const wxImage &b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const bool seenA = !a.HasAlpha() || a.GetAlpha(x, y) > 0;
            const bool seenB = !b.HasAlpha() || b.GetAlpha(x, y) > 0;
            if (seenA != seenB)
                return false;
            if (seenA && (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                          a.GetBlue(x, y) != b.GetBlue(x, y)))
                return false;
        }
    return true;
}

#ifdef __WXGTK__
//! The width that a GTK notebook needs to show all its tabs: the toolkit's own preferred width while the
//! notebook does not scroll its tabs (a scrolling notebook asks only for one tab and its arrows).
int WidthForAllTabs(wxNotebook &notebook) {
    using SetScrollable = void (*)(void *, int);
    using PreferredWidth = void (*)(void *, int *, int *);
    auto setScrollable = reinterpret_cast<SetScrollable>(dlsym(RTLD_DEFAULT, "gtk_notebook_set_scrollable"));
    auto preferredWidth = reinterpret_cast<PreferredWidth>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    if (!setScrollable || !preferredWidth)
        return -1;
    void *widget = notebook.GetHandle();
    setScrollable(widget, 0);
    int minimum = 0, natural = 0;
    preferredWidth(widget, &minimum, &natural);
    setScrollable(widget, 1);
    return minimum;
}
#endif

} // namespace

//! The texts of every static text below `parent`, one after another.
std::string StaticTexts(const wxWindow &parent) {
    std::string texts;
    for (const wxWindow *child : parent.GetChildren()) {
        if (const auto *text = dynamic_cast<const wxStaticText *>(child))
            texts += nxgui::ToNarrow(text->GetLabel()) + "\n";
        texts += StaticTexts(*child);
    }
    return texts;
}

// The repeats box and the output factor, added later, show whole like every other control, OK and Cancel included.
// The help on matching names what both standards match by, in plain words.
TEST(DialogLayout, OpenEdiFile) {
    WithMap t;
    t.user.Then([](wxDialog &dialog) {
        auto &options = dynamic_cast<frmOpenEDIFile &>(dialog);
        std::string texts = StaticTexts(dialog);
        std::replace(texts.begin(), texts.end(), '\n', ' ');
        EXPECT_NE(texts.find("ISA-SenderId and ST-Transaction Number"), std::string::npos) << texts;
        EXPECT_NE(texts.find("UNB-Sender and UNH-Message Type"), std::string::npos) << texts;
        EXPECT_NE(texts.find("If none of previous translation maps"), std::string::npos) << texts;
        EXPECT_EQ(options.RepeatBox()->GetLabel(), "Repeated values in numbered columns");
        EXPECT_TRUE(options.RepeatBox()->IsShown());
        EXPECT_TRUE(options.OutputFactorBox()->IsShown());
        ExpectWhole(dialog, wxSize(570, 417), "dialog-open-edi-file");
        return wxID_CANCEL;
    });
    Command(*t.frame.Get(), wxID_OPEN);
}

TEST(DialogLayout, ColumnSizes) {
    WithMap t;
    t.frame->dataColsSize = 120;
    t.user.Then([](wxDialog &dialog) {
        ExpectWhole(dialog, wxSize(562, 216), "dialog-column-sizes");
        // Each slider's value shows beside it, and follows the slider.
        auto &sizes = dynamic_cast<frmColumnSizes &>(dialog);
        EXPECT_EQ(sizes.DataColumnsValue()->GetLabel(), "120 px");
        wxSlider *first = sizes.FirstColumnSlider();
        first->SetValue(345);
        wxCommandEvent moved(wxEVT_SLIDER, first->GetId());
        moved.SetEventObject(first);
        moved.SetInt(345);
        first->ProcessWindowEvent(moved);
        EXPECT_EQ(sizes.FirstColumnValue()->GetLabel(), "345 px");
        return wxID_CANCEL;
    });
    Command(*t.frame.Get(), ID_SET_COLUMN_SIZES);
}

TEST(DialogLayout, SelectMapForLoadAndDelete) {
    WithMap t;
    t.user.Then(CheckThenCancel(wxSize(533, 160), "dialog-select-map"));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    t.user.Then(CheckThenCancel(wxSize(533, 160), "dialog-select-map-delete"));
    Command(*t.frame.Get(), ID_DELETE_MAP);
}

TEST(DialogLayout, RenameMap) {
    WithMap t;
    ASSERT_NE(t.frame->CurrentMap(), nullptr);
    t.user.Then(CheckThenCancel(wxSize(0, 0), "dialog-rename-map"));
    Command(*t.frame.Get(), ID_RENAME_MAP);
}

// The message boxes run their own modal loop: no script stands in for the user here.
TEST(DialogLayout, MessageBoxes) {
    DesktopHome home;
    Window frame(home);
    frame->Show();
    Pump();
    {
        MessageBoxWatch watch("dialog-message");
        frame->ShowError("Unable to open database file: the translation maps cannot be read.");
        EXPECT_TRUE(watch.Seen());
    }
    {
        MessageBoxWatch watch("dialog-confirm");
        Command(*frame.Get(), ID_DELETE_ALL_MAPS);
        EXPECT_TRUE(watch.Seen());
    }
}

// A count of eight digits shows whole in the record count choice.
TEST(WindowLayout, RecordCountChoiceHoldsEightDigits) {
    DesktopHome home;
    Window frame(home);
    frame->Show();
    Pump();
    wxChoice *counts = frame->RecordCountChoice();
    const int width = counts->GetSize().x;
    counts->Append("21129700");
    EXPECT_GE(width, counts->GetBestSize().x);
}

// The map pane's tabs use the log's font and both show whole.
TEST(WindowLayout, MapTabsShowWholeInTheLogFont) {
    DesktopHome home;
    Window frame(home);
    frame->Show();
    Pump();
    auto *maps = dynamic_cast<wxNotebook *>(frame->IncludedFieldsGrid()->GetParent());
    auto *log = dynamic_cast<wxNotebook *>(frame->LogText()->GetParent());
    ASSERT_NE(maps, nullptr);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(maps->GetFont(), log->GetFont());
    EXPECT_GE(frame->AuiManager().GetPane("m_panel4").best_size.x, 290);
    EXPECT_GE(frame->AuiManager().GetPane("m_panel4").best_size.y, 500);
#ifdef __WXGTK__
    const int needed = WidthForAllTabs(*maps);
    ASSERT_GT(needed, 0);
    EXPECT_GE(maps->GetSize().x, needed);
#endif
    // A window manager maps the window later than the toolkit shows it: let it paint before the picture.
    frame->Raise();
    for (int i = 0; i < 5; ++i) {
        Pump();
        frame->Update();
        wxMilliSleep(100);
    }
    ShootScreen("window-main");
}

// At 200 % every tool shows a picture drawn for twice its size, not its small picture enlarged; the frame icon
// comes in twice its size too.
TEST(WindowLayout, PicturesForTwiceTheSize) {
    DesktopHome home;
    Window frame(home);
    const wxSize base(16, 15), twice(32, 30);
    for (int id : {int(wxID_NEW), int(wxID_OPEN), int(ID_STOP_PROCESSING), int(ID_SET_COLUMN_SIZES), int(ID_FIND),
                   int(ID_FIND_AND_BOOKMARK), int(ID_CLEAR_BOOKMARKS), int(ID_LOAD_MAP)}) {
        const wxToolBarToolBase *tool = frame->GetToolBar()->FindById(id);
        ASSERT_NE(tool, nullptr) << id;
        SCOPED_TRACE(nxgui::ToNarrow(tool->GetLabel()));
        const wxBitmapBundle bundle = tool->GetNormalBitmapBundle();
        const wxBitmap small = bundle.GetBitmap(base);
        const wxBitmap large = bundle.GetBitmap(twice);
        ASSERT_EQ(small.GetSize(), base);
        ASSERT_EQ(large.GetSize(), twice);
        const wxImage largeImage = large.ConvertToImage();
        EXPECT_FALSE(SamePixels(largeImage, small.ConvertToImage().Scale(32, 30, wxIMAGE_QUALITY_NEAREST)));
        EXPECT_FALSE(SamePixels(largeImage, wxBitmapBundle::FromBitmap(small).GetBitmap(twice).ConvertToImage()));
    }
    const wxIconBundle &icons = frame->GetIcons();
    EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(32, 32)).IsOk());
    EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(64, 64)).IsOk());
}

//! Every text a dialog shows: its labels and the contents of its text boxes, at any depth.
std::string ShownTexts(const wxWindow &parent) {
    std::string texts;
    for (const wxWindow *child : parent.GetChildren()) {
        if (const auto *box = dynamic_cast<const wxTextCtrl *>(child))
            texts += nxgui::ToNarrow(box->GetValue()) + "\n";
        else
            texts += nxgui::ToNarrow(child->GetLabel()) + "\n";
        texts += ShownTexts(*child);
    }
    return texts;
}

// Help > About: the program's name and version, and where the dictionary comes from under which licences.
TEST(DialogLayout, About) {
    WithMap t;
    t.user.Then([](wxDialog &dialog) {
        // Read as one text: the box wraps its lines.
        std::string texts = ShownTexts(dialog);
        std::replace(texts.begin(), texts.end(), '\n', ' ');
        EXPECT_NE(texts.find(std::string("Parvolin ") + PARVOLIN_VERSION_TEXT), std::string::npos) << texts;
        EXPECT_NE(texts.find("UN/EDIFACT directory D.01B, Copyright (1993-2001) United Nations"), std::string::npos)
            << texts;
        EXPECT_NE(texts.find("LICENAGR.TXT"), std::string::npos) << texts;
        EXPECT_NE(texts.find("Apache License 2.0"), std::string::npos) << texts;
        ExpectWhole(dialog, wxSize(0, 0), "dialog-about");
        return wxID_CANCEL;
    });
    wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
    t.frame->ProcessWindowEvent(about);
    EXPECT_EQ(t.user.Dialogs().size(), 1u);
}
