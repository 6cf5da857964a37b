// Opening a link word's target (a web address, a file or a folder) as the
// desktop would, with the shell verb "open".
#pragma once

void ZemSetOpenLink(const wchar_t* target);
