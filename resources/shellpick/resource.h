// Resource ids of shellpick.
#pragma once

// These numbers link the dialog template and the icon to the code that loads them.
#define IDD_SHELLPICK 102
#define IDI_SHELLPICK 128

#define IDC_MAKER_MENU 1001
#define IDC_HOME_SCREEN 1002
#define IDC_ROCKET_ICON 1003
#define IDC_TOOLS_ICON 1004
#define IDC_APPLY 1005
#define IDC_LOW_MEMORY 1006
