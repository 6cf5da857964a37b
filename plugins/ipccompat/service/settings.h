// The plug-in's settings as read for one request: a plain record the
// translator and the query core read without any system header.
#pragma once

#include <cstdint>
#include <string>

namespace ipccompat {

struct IpcSettings {
  uint8_t enabled = 1;
  int32_t resultLimit = 100000;
  int32_t timeoutMs = 10000;
  uint8_t excludeSystemHidden = 0;
  uint8_t nameOrderByRating = 1;
  uint8_t logQueries = 0;
  uint8_t recordRunCounts = 1;
  uint8_t sentenceEnabled = 1;
  uint8_t atChineseAsSentence = 1;
  uint8_t sentenceFallback = 0;
  std::string sentencePrefix = "@一句话:";
  std::string reportedVersion = "1.5";
  uint8_t pipeEnabled = 1;
};

}  // namespace ipccompat
