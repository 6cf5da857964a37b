// The nl.sentence handler: what a sentence becomes, as one UTF-8 JSON object
// (compact, members in the byte order of their UTF-8 keys). Any thread.
#pragma once
#include <cstdint>
#include <string>

std::string ZemNlSentenceJson(const std::wstring& sentence);
std::wstring ZemNlErrorName(int32_t kind);
std::wstring ZemNlErrorExplain(int32_t kind);
