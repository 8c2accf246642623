#pragma once

#include "storage/TranslationOptions.h"

#include <string>

//! The options, output choice and column sizes that the desktop program keeps in config.ini. The initial values
//! are those of a first start, before any config.ini exists.
struct DesktopSettings {
    bool validate = true;
    bool envelopeFields = false;
    bool qualifierFields = false;
    //! A further, different value of a column in the same record goes to a numbered column instead of being left
    //! out.
    bool repeatFields = false;
    //! The most output a run writes, as a multiple of the input file's size and 16 MiB more; 0: no limit.
    int maxOutputFactor = nxedi::TranslationOptions::kDefaultMaxOutputFactor;
    bool verticalView = true;
    bool autoSelectMap = true;
    std::string currMapName;
    std::string currOutputFile;
    std::string currOutputFormat = "None";
    //! Width of the row-label column in pixels, unless autoSizeFirst.
    int firstColSize = 250;
    bool autoSizeFirst = true;
    //! Width of every data column in pixels.
    int dataColsSize = 200;
};

//! The main window's position and outer size as config.ini keeps them.
struct FramePlacement {
    int posx = 0;
    int posy = 0;
    int width = 0;
    int height = 0;
};

//! Everything config.ini holds.
struct StoredSettings {
    DesktopSettings settings;
    //! Absent (width 0) when the file has no frame keys: the window keeps its built size and centred position.
    FramePlacement frame;
    bool hasFrame = false;
    //! The window was closed maximised; `frame` is then its normal place and size, for when it is restored.
    bool maximized = false;
    //! The pane layout; empty: the layout as built.
    std::string auiPerspective;
};

//! Reads config.ini at `path` over `stored`. A key missing from the file reads as false, 0 or empty text (the
//! output format as "None", the output factor as its default, as does a factor that is no whole number); only the
//! exact text "true" reads as true. Gives false, and leaves `stored` as it
//! was, when the file is missing or cannot be read.
bool ReadSettingsFile(const std::string &path, StoredSettings &stored);

//! Replaces config.ini at `path` with the keys in their fixed order; the frame keys (with "frame.maximized") only
//! when `stored.hasFrame`.
//! The file is written to a temporary name and renamed into place. Throws nxco::ExceptionCo when it cannot be
//! written; the old file is then left as it was.
void WriteSettingsFile(const std::string &path, const StoredSettings &stored);
