// The one way program code includes <windows.h>. Macros that collide with
// method names used across the program are undefined here, once.
#pragma once
#include <winsock2.h>
#include <windows.h>

#undef DrawText
#undef CreateDirectory
#undef RemoveDirectory
#undef MoveFile
#undef GetObject
#undef CopyFile
#undef DeleteFile
#undef GetMessage
#undef SendMessage
#undef PostMessage
#undef LoadString
#undef GetCurrentTime
#undef Yield
#undef min
#undef max
