#pragma once

// The numeric ids of PELK's resources, commands and controls. The numbers are fixed: settings, templates and
// commands refer to them, and the framework-standard ones keep their standard values.

namespace pelk::res {

// Resources
inline constexpr int IDR_MAINFRAME = 128;  // menu, accelerators, icon, document strings
inline constexpr int IDI_DOCUMENT = 129;   // document icon (no window uses it)
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_BUN_FORM = 102;
inline constexpr int IDD_KETSU_FORM = 103;
inline constexpr int IDD_SIZE = 130;
inline constexpr int IDD_RECOVERY = 131; // the recovery files a division writes
inline constexpr int IDD_DETAILS = 132;  // what a check or repair of a set found, piece by piece

// Controls
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_USERSIZE = 1000;
inline constexpr int IDC_BUN_FILE = 1005;
inline constexpr int IDC_REF = 1006;
inline constexpr int IDC_KETSU_FILE = 1007;
inline constexpr int IDC_OUTNAME = 1008;
inline constexpr int IDC_SIZE = 1009;
inline constexpr int IDC_PROGRESS_TOTAL = 1010;
inline constexpr int IDC_EXECUTE = 1011;
inline constexpr int IDC_STATUS = 1012;
inline constexpr int IDC_PROGRESS_PIECE = 1013;
inline constexpr int IDC_MAKEBATCH = 1014;
inline constexpr int IDC_ABOUT_ICON = 1015; // the picture in the About box
inline constexpr int IDC_RECOVERY = 1016;   // the recovery amount
inline constexpr int IDC_DETAILS = 1017;    // the lines of a check or repair

// Commands
inline constexpr int ID_VIEW_BUN = 32771;
inline constexpr int ID_VIEW_KETSU = 32772;
inline constexpr int ID_FILE_USERSIZE = 32773;
inline constexpr int ID_FILE_CHECKSUM = 32774; // a division writes the checksum file, or not
inline constexpr int ID_FILE_RECOVERY = 32775; // the recovery files a division writes
inline constexpr int ID_FILE_VERIFY = 32776;   // checks the set named in the recombination form
inline constexpr int ID_FILE_REPAIR = 32777;   // rebuilds its lost pieces from its recovery files
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Strings
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_IDLEMESSAGE = 57345;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int ID_INDICATOR_KANA = 59142;
inline constexpr int IDS_BAD_RECOVERY = 32800; // a recovery amount that is none
// The question a division asks before it replaces the set of another file (%1 that set's file, %2 its source).
inline constexpr int IDS_REPLACEOTHERSET = 61800;
// Standard texts of the application framework; they exist in Japanese only.
inline constexpr int IDS_FRAMEWORK_OPENFILE = 61440;
inline constexpr int IDS_FRAMEWORK_SAVEFILE = 61441;
inline constexpr int IDS_FRAMEWORK_ALLFILTER = 61442;
inline constexpr int IDS_FRAMEWORK_UNTITLED = 61443;
inline constexpr int IDS_FRAMEWORK_PARSE_UINT = 61719;

} // namespace pelk::res
