// Resource ids of the status viewer.
#pragma once

#define IDD_STATUS 102
#define IDI_STATUS 128

#define IDC_STATUS_TABS 1000
#define IDC_STATUS_CAPTIONS 1001
#define IDC_STATUS_VALUES 1002
#define IDC_STATUS_LIST 1007
#define IDC_STATUS_STOP 1009
#define IDC_STATUS_PROCESSES 1012
