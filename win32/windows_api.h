#pragma once

// The Win32 API, without the macros whose names res/ gives its own ids and functions (the same numbers for
// IDOK and IDCANCEL; IDC_SIZE is a system cursor there and the size list here). Every file of the Win32
// window includes the system's headers through this one.

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>


#undef IDOK
#undef IDCANCEL
#undef IDC_SIZE
#undef LoadString // res::LoadString is its own, not the system's string loader
