// Resource ids of the button mapper.
#pragma once

#define IDD_BUTTONS 102
#define IDI_BUTTONS 128
#define IDB_HARD_ICONS 132

// Row r (0 to 7) has label IDC_BUTTONS_LABEL0 + r and button IDC_BUTTONS_PICK0 + r.
#define IDC_BUTTONS_LABEL0 1002
#define IDC_BUTTONS_PICTURE 1010
#define IDC_BUTTONS_PICK0 1021
