// Group values with their exact SQL, and further valid values that cover
// every row, unit and modifier: the unit tests check the first list byte for
// byte, the engine test runs the SQL of both.
#pragma once

// One value as a user would type it, with the complete statement it must give. The statement is
// compared in full, so a changed space or a reordered column is a failure.
struct ZemGroupSqlCase {
  // Dimension first, then modifiers after ASCII commas; = gives a date unit.
  const wchar_t* value;
  // Narrow text, compared directly with the std::string that ZemGroupValueToSql returns.
  const char* sql;
};

// The rows show how the parts combine. 年月 gives the same statement as 修改日期=月, since the synonym
// carries its unit. Ordering by an average that the row does not select adds it to the select
// list: 修改日期,按平均大小 has AVG(Size) as its fifth column. 重名 brings its own HAVING COUNT(*) > 1.
// Grouping by content limits the rows to files with WHERE IsDir = 0. Where the group is an
// expression, as for 大小区间, the same text has to stand in both SELECT and GROUP BY.
inline const ZemGroupSqlCase kZemGroupSqlCases[] = {
    {L"扩展名", "SELECT Ext, COUNT(*), SUM(Size), MAX(ModTime) FROM alltable GROUP BY Ext ORDER BY COUNT(*) DESC"},
    {L"重名", "SELECT FName, COUNT(*), SUM(Size), MAX(ModTime) FROM alltable GROUP BY FName HAVING COUNT(*) > 1 ORDER BY COUNT(*) DESC"},
    {L"重复,至少3份,前10组",
     "SELECT MD5(FileContent), COUNT(*), MAX(ModTime) FROM alltable WHERE IsDir = 0 GROUP BY MD5(FileContent) HAVING COUNT(*) >= 3 ORDER BY COUNT(*) DESC LIMIT 10"},
    {L"修改日期=月",
     "SELECT DATE_TRUNC('month', ModTime), COUNT(*), SUM(Size), MIN(ModTime) FROM alltable GROUP BY DATE_TRUNC('month', ModTime) ORDER BY DATE_TRUNC('month', ModTime) DESC"},
    {L"年月",
     "SELECT DATE_TRUNC('month', ModTime), COUNT(*), SUM(Size), MIN(ModTime) FROM alltable GROUP BY DATE_TRUNC('month', ModTime) ORDER BY DATE_TRUNC('month', ModTime) DESC"},
    {L"大小,按总大小升序", "SELECT Size, COUNT(*), MAX(ModTime), SUM(Size) FROM alltable GROUP BY Size ORDER BY SUM(Size) ASC"},
    {L"首字母,按名称降序",
     "SELECT UPPER(SUBSTRING(FName,1,1)), COUNT(*), MAX(ModTime) FROM alltable GROUP BY UPPER(SUBSTRING(FName,1,1)) ORDER BY UPPER(SUBSTRING(FName,1,1)) DESC"},
    {L"修改日期,按平均大小",
     "SELECT DATE_TRUNC('day', ModTime), COUNT(*), SUM(Size), MIN(ModTime), AVG(Size) FROM alltable GROUP BY DATE_TRUNC('day', ModTime) ORDER BY AVG(Size) DESC"},
    {L"大小区间",
     "SELECT CASE WHEN Size < '1K' THEN '<1K' WHEN Size < '1M' THEN '1K-1M' WHEN Size < '100M' THEN '1M-100M' WHEN Size < '1G' THEN '100M-1G' ELSE '>1G' END, COUNT(*), SUM(Size), MAX(ModTime) FROM alltable GROUP BY CASE WHEN Size < '1K' THEN '<1K' WHEN Size < '1M' THEN '1K-1M' WHEN Size < '100M' THEN '1M-100M' WHEN Size < '1G' THEN '100M-1G' ELSE '>1G' END ORDER BY MIN(Size) ASC"},
    {L"重复,只有一份", "SELECT MD5(FileContent), COUNT(*), MAX(ModTime) FROM alltable WHERE IsDir = 0 GROUP BY MD5(FileContent) HAVING COUNT(*) = 1 ORDER BY COUNT(*) DESC"},
    {L"评分,升序", "SELECT Score, COUNT(*), MAX(ModTime) FROM alltable GROUP BY Score ORDER BY COUNT(*) ASC"},
    {L"父文件夹", "SELECT ParentName, COUNT(*), SUM(Size), MAX(ModTime) FROM alltable GROUP BY ParentName ORDER BY SUM(Size) DESC"},
};

// Valid values beyond the examples: each row, each unit, each order kind.
inline const wchar_t* const kZemGroupMoreValues[] = {
    L"同大小", L"内容", L"类型", L"文件名", L"大小", L"评分", L"别名", L"路径", L"盘符", L"首字母",
    L"修改日期=年", L"修改日期=周", L"修改日期=小时", L"创建日期=月", L"访问日期=天",
    L"扩展名,按平均大小", L"扩展名,按时间", L"扩展名,按名称", L"扩展名,按份数升序",
    L"重名,3个以上,前5组", L"同大小,5份以内", L"内容,不到3份", L"类型,正好2份,按总大小升序",
    L"创建时间,按平均大小升序,前3组", L"父文件夹,按名称降序", L"路径,超过1份,头10个",
};
