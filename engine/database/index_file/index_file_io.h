// The file operations the index file's save and load need, behind one small
// interface: the Windows implementation (index_file_io_win32.cpp) and, in
// tests, wrappers that fail a chosen call, so that every failure path of a
// save can be exercised. Handles never leave the implementation.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/database/index_file/row_codec.h"
#include "engine/foundation/types.h"

namespace zem::dbfile {

// A file opened for writing by the save.
class IndexWriteFile : public ByteWriter {
 public:
  // Sets the end of the file at the current position.
  virtual bool SetEndHere() = 0;
  // Flushes the file buffers to disk.
  virtual bool Flush() = 0;
  // Closes the handle (also done by the destructor).
  virtual void Close() = 0;
};

// A read-only view of a whole file. The view and its handles are released
// when the object goes.
class IndexMappedFile {
 public:
  virtual ~IndexMappedFile() = default;
  virtual const uint8_t* Data() const = 0;
  virtual int64_t Size() const = 0;
};

class IndexFileSystem {
 public:
  virtual ~IndexFileSystem() = default;
  // Creates the folder that holds `path` with every missing parent.
  virtual bool CreateParentFolders(const Text& path) = 0;
  // Creates the file new: a stale file of that name is deleted first, and the
  // creation refuses to reuse anything that exists (a link or reparse point
  // planted at the name included). Null on failure.
  virtual std::unique_ptr<IndexWriteFile> CreateFresh(const Text& path) = 0;
  virtual bool DeleteFile(const Text& path) = 0;
  // Moves `from` over `to`, replacing it, returning when the move is on disk.
  virtual bool MoveReplace(const Text& from, const Text& to) = 0;
  virtual bool Exists(const Text& path) = 0;
  // Opens the file for reading (sharing reading) and maps all of it
  // read-only. Null when it cannot be opened, is empty or cannot be mapped.
  virtual std::unique_ptr<IndexMappedFile> MapReadOnly(const Text& path) = 0;
};

// The Windows file system.
IndexFileSystem& WindowsIndexFileSystem();

// The machine's identity, the registry value MachineGuid under
// HKLM\SOFTWARE\Microsoft\Cryptography; "?" when it cannot be read.
Text ReadMachineGuid();
// The current local time as an OLE Automation date (days since 1899-12-30).
double CurrentLocalOleDate();

}  // namespace zem::dbfile
