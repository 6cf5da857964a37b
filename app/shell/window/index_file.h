// The index file zem_db.dat in the program folder: saved once at the end
// (log-off or the main window's destruction), and rebuilt on request.
#pragma once
#include <string>

std::wstring ZemIndexPath();
void ZemSaveDatabase(bool showError);
// Test hook: lets the save run again.
void ZemResetSaveOnceForTests();
// Switches: 文件评分, 文件大小, 修改时间, 创建时间, 访问时间, 文件属性, 别名.
void ZemRebuildDatabase(const bool switches[7], const std::wstring& selection);
