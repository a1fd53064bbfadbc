// Resource ids of the file-type binder.
#pragma once

#define IDD_EXTMAP 102
#define IDI_EXTMAP 128

#define IDC_EXTMAP_CHOOSE_EXTENSION 1001
#define IDC_EXTMAP_CHOOSE_PROGRAM 1002
#define IDC_EXTMAP_APPLY 1003
#define IDC_EXTMAP_PROGRAM 1004
#define IDC_EXTMAP_EXTENSION 1005
