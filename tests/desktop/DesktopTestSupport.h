#pragma once

#include "ScreenGrab.h"
#include "common/TempFolder.h"
#include "desktop/MainFrm.h"
#include "desktop/ResultGridTable.h"
#include "desktop/WxText.h"
#include "desktop/axStatusBar.h"
#include "storage/Connection.h"
#include "storage/Query.h"
#include "support/Platform.h"
#include "support/UserDataFolder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

//! A file of the fixtures folder, or of the project.
inline std::string Fixture(const std::string &name) {
    return std::string(PARVOLIN_FIXTURES) + "/" + name;
}
inline std::string Example(const std::string &name) {
    return std::string(PARVOLIN_SOURCE_DIR) + "/examples/" + name;
}

//! Every path below `folder`, sorted: what a command must leave as it was.
inline std::vector<std::string> Listing(const TempFolder &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

//! A path with every "\\" written as "/": the Windows folders that the shell gives use "\\", the tests' own "/".
inline std::string WithSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
inline std::string WithSlashes(const wxString &path) {
    return WithSlashes(nxgui::ToNarrow(path));
}

//! Lets the event loop run until `done` gives true or `seconds` have passed; gives `done()`.
inline bool PumpUntil(const std::function<bool()> &done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

//! Lets pending events, idle handlers and deferred deletions run.
inline void Pump() {
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

//! A user of the desktop program: a temporary home whose per-user folder is `data/ParvolinGui` in it, and a
//! program folder (where the help document is looked for). For the test's duration HOME and XDG_DATA_HOME point
//! into it, and on Windows the user's application-data folder; there the program folder holds the dictionary, as
//! an installed program's does.
class DesktopHome {
public:
    DesktopHome() : dataFolder(home.Path()) {
        std::filesystem::create_directories(programDir());
        if (RunsOnWindows())
            std::filesystem::copy_file(PARVOLIN_BUILT_DICTIONARY, programDir() + "/edid.db");
        savedHome = Getenv("HOME");
        savedData = Getenv("XDG_DATA_HOME");
        SetVariable("HOME", home.Path());
        SetVariable("XDG_DATA_HOME", home / "data");
    }
    ~DesktopHome() {
        SetVariable("HOME", savedHome);
        SetVariable("XDG_DATA_HOME", savedData);
    }

    std::string UserFolder() const { return home / "data/ParvolinGui"; }
    std::string programDir() const { return home / "program"; }
    //! The program folder as MainFrm takes it, with a trailing separator.
    wxString AppDir() const { return nxgui::ToWx(programDir() + "/"); }
    std::string operator/(const std::string &name) const { return home / name; }
    const TempFolder &Folder() const { return home; }

    //! The integer in the first column of the first row that `sql` gives on config.db; -1 without a row.
    int ConfigInt(const std::string &sql) const {
        nxsl::Connection connection(UserFolder() + "/config.db");
        nxsl::Query query(connection);
        query.Prepare("%s", sql.c_str());
        return query.Step() ? query.GetInt(0) : -1;
    }

private:
    static std::string Getenv(const char *name) {
        const char *value = std::getenv(name);
        return value ? value : "";
    }

    TempFolder home;
    UserDataFolder dataFolder;
    std::string savedHome;
    std::string savedData;
};

//! Stands in for the user at every modal dialog (message boxes, questions, the options dialog, file choosers):
//! records what was shown and answers with the next scripted answer. A dialog without an answer fails the test
//! and is cancelled. The dialogs are real; only their modal loop is skipped.
class ModalScript : public wxModalDialogHook {
public:
    struct Shown {
        wxString message; //!< the text of a message box; empty for other dialogs
        wxString caption;
        long style = 0; //!< the buttons and icon of a message box
    };
    using Answer = std::function<int(wxDialog &)>;

    ModalScript() { Register(); }
    ~ModalScript() override {
        Unregister();
        EXPECT_TRUE(answers.empty()) << answers.size() << " scripted answer(s) not used";
    }

    //! The next dialog is answered with `id` (wxID_OK, wxID_CANCEL).
    void Then(int id) {
        answers.push_back([id](wxDialog &) { return id; });
    }
    //! The next dialog is handed to `answer`, which may change its controls and gives the button id.
    void Then(Answer answer) { answers.push_back(std::move(answer)); }

    const std::vector<Shown> &Dialogs() const { return shown; }
    std::vector<wxString> Messages() const {
        std::vector<wxString> texts;
        for (const Shown &dialog : shown)
            texts.push_back(dialog.message);
        return texts;
    }

protected:
    int Enter(wxDialog *dialog) override {
        Shown seen;
        seen.caption = dialog->GetTitle();
        if (auto *box = dynamic_cast<wxMessageDialogBase *>(dialog)) {
            seen.message = box->GetMessage();
            seen.caption = box->GetCaption();
            seen.style = box->GetMessageDialogStyle();
        } else if (auto *chooser = dynamic_cast<wxFileDialogBase *>(dialog)) {
            seen.message = chooser->GetMessage();
        }
        shown.push_back(seen);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << seen.caption << "\": " << seen.message;
            return wxID_CANCEL;
        }
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer(*dialog);
    }

private:
    std::deque<Answer> answers;
    std::vector<Shown> shown;
};

//! The main window of one test, destroyed (and its deferred deletion run) at the end.
class Window {
public:
    explicit Window(const DesktopHome &home) : frame(new MainFrm(home.AppDir())) {}
    ~Window() {
        if (frame) {
            frame->Destroy();
            Pump();
        }
    }
    MainFrm *operator->() const { return frame.get(); }
    MainFrm *Get() const { return frame.get(); }
    //! Whether the window still exists (a close may have destroyed it).
    bool Alive() const { return frame.get() != nullptr; }

private:
    wxWeakRef<MainFrm> frame;
};

//! Shows `window` on top and writes a screenshot into the build folder, for a person to look at: of the whole
//! (virtual) screen, or with `onlyWindow` of the window's area of it.
inline void Screenshot(wxWindow &window, const std::string &name, bool onlyWindow = false) {
    window.Show();
    window.Raise();
    Pump();
    window.Update();
    wxMilliSleep(300);
    Pump();
    const wxRect area = window.GetScreenRect();
    EXPECT_NE(GrabScreen(std::string(PARVOLIN_BINARY_DIR) + "/" + name, onlyWindow ? &area : nullptr), "") << name;
}

//! The text of the translation log.
inline std::string Log(MainFrm &frame) {
    return nxgui::ToNarrow(frame.LogText()->GetValue());
}

//! Writes an X12 850 interchange of about `megabytes` MB: transaction sets of 40 line items each.
//! The sender is LONGRUNSENDER, so the file has a map of its own.
inline std::string WriteLongInterchange(const TempFolder &folder, const std::string &name, int megabytes) {
    std::string text = "ISA*00*          *00*          *ZZ*LONGRUNSENDER  *ZZ*HARBORSUPPLY   *240315*0930*U*00401*"
                       "000000117*0*P*>~\nGS*PO*LONGRUNSENDER*HARBORSUPPLY*20240315*0930*117*X*004010~\n";
    const std::size_t target = static_cast<std::size_t>(megabytes) * 1000 * 1000;
    int sets = 0;
    char line[160];
    while (text.size() < target) {
        ++sets;
        int segments = 0;
        std::snprintf(line, sizeof line, "ST*850*%09d~\nBEG*00*SA*PO%08d**20240315~\n", sets, sets);
        text += line;
        segments += 2;
        for (int item = 1; item <= 40; ++item) {
            std::snprintf(line, sizeof line, "PO1*%d*%d*EA*%d.50**VP*VP-%06d-%d~\nPID*F****Article %d~\n", item,
                          item % 9 + 1, item % 40 + 1, sets, item, item);
            text += line;
            segments += 2;
        }
        std::snprintf(line, sizeof line, "SE*%d*%09d~\n", segments + 1, sets);
        text += line;
    }
    std::snprintf(line, sizeof line, "GE*%d*117~\nIEA*1*000000117~\n", sets);
    text += line;
    return folder.Write(name, text);
}

//! Calls `action` once, from the event loop, as soon as the translation pass has started (the gauge has moved):
//! the way a user's click arrives while a long file is being translated.
class DuringPass : public wxTimer {
public:
    DuringPass(MainFrm &window, std::function<void()> action) : frame(&window), action(std::move(action)) { Start(1); }
    void Notify() override {
        if (fired || !frame || !frame->IsProcessing() || frame->StatusBar()->Gauge()->GetValue() <= 0)
            return;
        fired = true;
        Stop();
        action();
    }
    bool Fired() const { return fired; }

private:
    wxWeakRef<MainFrm> frame;
    std::function<void()> action;
    bool fired = false;
};
