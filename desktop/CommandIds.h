#pragma once

#include <wx/defs.h>

//! Command and control ids of the main window. Menu items and tools with the same id run the same handler;
//! New (wxID_NEW), Open EDI (wxID_OPEN), Exit (wxID_EXIT), Documentation (wxID_HELP_CONTENTS) and the file
//! history (wxID_FILE1 to wxID_FILE9) use the toolkit's standard ids.
enum CommandId : int {
    ID_INCLUDED_FIELDS = 1001,     //!< the "Included Fields" property grid
    ID_FILLED_EMPTY_FIELDS = 1002, //!< the "Filled Empty Fields" property grid
    ID_STOP_PROCESSING = 1003,     //!< toolbar: Stop Processing
    ID_TOGGLE_LOG = 1008,          //!< View: Toggle Translation Log
    ID_TOGGLE_MAP = 1009,          //!< View: Toggle Translation Map
    ID_LOAD_MAP = 1011,            //!< Translation Map: Load
    ID_RENAME_MAP = 1012,          //!< Translation Map: Rename
    ID_DELETE_MAP = 1013,          //!< Translation Map: Delete
    ID_DELETE_ALL_MAPS = 1014,     //!< Translation Map: Delete All
    ID_RECORD_COUNT = 1015,        //!< toolbar: the record count choice
    ID_SET_COLUMN_SIZES = 1016,    //!< View: Set Column Sizes
    ID_FIND = 1017,                //!< View: Find
    ID_FIND_TEXT = 1018,           //!< toolbar: the find text box (Enter finds)
    ID_FIND_AND_BOOKMARK = 1019,   //!< View: Find And Bookmark
    ID_CLEAR_BOOKMARKS = 1020,     //!< View: Clear Bookmarks
    ID_EXPORT_RESULTS = 1021,      //!< File: Export Results
    ID_MATCH_CASE = 1022,          //!< toolbar: the Find commands' "Match case" check box
};
