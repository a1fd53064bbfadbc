// Resource ids of assign.
#pragma once

#define IDD_ASSIGN 102
#define IDI_ASSIGN 128
#define IDD_HINT 130

#define IDC_PAGE_LINKS 1000
#define IDC_PAGE 1001
#define IDC_NAND 1003
#define IDC_PROGRAMS 1004
#define IDC_CF 1005
#define IDC_ADD 1006
#define IDC_REMOVE 1007
#define IDC_SAVE 1008
#define IDC_SYS 1009

// The hint's "do not show again" box.
#define IDC_HINT_NO_REPEAT 1007
