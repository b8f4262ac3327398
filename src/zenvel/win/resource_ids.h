#pragma once
// Ids of the program's resources, shared by the resource script and the code.
#define IDI_APP 1
#define IDD_LINE 100
#define IDC_PROMPT 101
#define IDC_TEXT 102
