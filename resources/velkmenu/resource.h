// Resource ids of the home screen.
#pragma once

#define IDI_START_MENU 105   // task-bar icon 1: start menu and task list
#define IDI_CLOSE_APP 126    // task-bar icon 3: close the foreground program
#define IDB_PIM_ICONS 123    // 14 PIM icons of 12 x 12
#define IDR_SHELL_MENU 125

// Menu 125, submenu "PIM"
#define ID_PIM_ORIGINAL_SIZE 40043
#define ID_PIM_OTHER_SIZE 40044
#define ID_CANCEL 40016
// submenu "FILE"
#define ID_FILE_DELETE 40026
#define ID_FILE_RENAME 40047
#define ID_FILE_ADD_SHORTCUT 40048
#define ID_FILE_ADD_FOLDER 40025
#define ID_FILE_COPY 40050
#define ID_FILE_PASTE 40051
#define ID_FILE_PASTE_DELETE 40052
#define ID_FILE_PASTE_SHORTCUT 40053
// submenu "Items"
#define ID_ITEM_ASSIGN_FILE 40018
#define ID_ITEM_ASSIGN_FOLDER 40046
#define ID_ITEM_COPY 40058
#define ID_ITEM_PASTE 40054
#define ID_ITEM_CLEAR 40015
// submenu "Opts"
#define ID_SKIN_FROM_NAND 40062
#define ID_SKIN_FROM_CF 40063
#define ID_SAVE_CHANGES 40007
#define ID_PAGE_INFO 40035
#define ID_MAKE_MAIN_MENU 40055
#define ID_BIND_FILE_TYPE 40056
#define ID_MAP_BUTTONS 40057
#define ID_SYSTEM_STATUS 40065
#define ID_RELOAD_SKIN 40059
#define ID_RUN 40037
#define ID_ASSIGN_LINKS 40061
#define ID_SHOW_HOT_SPOTS 40033
#define ID_MAKER_MENU 40060
#define ID_SHOW_START_MENU_FILES 40045
#define ID_SHOW_AUTOSTART_FILES 40064
#define ID_SHOW_PIM_WINDOW 40067
#define ID_EXIT 40066
#define ID_ABOUT 40009

// The link dialog and the page-info dialog
#define IDD_LINK 119
#define IDD_PAGE_INFO 120
#define IDC_LINK_FILE_NAME 1046
#define IDC_LINK_BROWSE 1000
#define IDC_LINK_LABEL 1048
#define IDC_PAGE_NAME 1047
#define IDC_PAGE_NUMBER 1051
#define IDC_PAGE_SKIN_TEXT 1052
#define IDC_PAGE_SKIN_BITMAP 1053

// The folder-name dialog of the folder view
#define IDD_FOLDER_NAME 128
#define IDC_FOLDER_NAME 1030

// The month-calendar dialog of the PIM window and the calendar button
#define IDD_DATE 122
#define IDC_DATE_CALENDAR 1052
