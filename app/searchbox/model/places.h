// Where the common places and folder words come from: the shell's known
// folders, environment variables and file attributes. The system source is
// places_win32.cpp; tests install a scripted one.
#pragma once
#include <string>

class ZemPlaceSource {
 public:
  virtual ~ZemPlaceSource() = default;
  // Known folders 0..6: Desktop, Downloads, Documents, Pictures, Music, Videos, Profile.
  virtual bool KnownFolder(int place, std::wstring* path) = 0;
  // The whole value of a set, non-empty variable.
  virtual bool Environment(const wchar_t* name, std::wstring* value) = 0;
  virtual bool Exists(const std::wstring& path) = 0;
  virtual bool IsDirectory(const std::wstring& path) = 0;
};
ZemPlaceSource& ZemSystemPlaceSource();
// Null restores the system source; either way the common places are read again.
void ZemSetPlaceSourceForTests(ZemPlaceSource* source);
