// The match options as the 搜索设置 object, which is also what the engine takes.
#include "app/config/config_model.h"

picojson::value ZemMatchOptionsToJson(const ZemMatchOptions& m) {
  picojson::object o;
  o["支持全拼"] = picojson::value(m.fullPinyin);
  o["支持首拼"] = picojson::value(m.initials);
  o["拼音完整匹配"] = picojson::value(m.completePinyin);
  o["支持星号"] = picojson::value(m.asterisk);
  o["支持问号"] = picojson::value(m.questionMark);
  o["匹配全角"] = picojson::value(m.fullWidth);
  o["简繁互搜"] = picojson::value(m.simplifiedTraditional);
  o["英文混合缩写"] = picojson::value(m.englishAbbreviations);
  o["同音别字容错"] = ZemJsonInt(m.homophones);
  o["区分大小写"] = picojson::value(m.caseSensitive);
  o["搜索词为空时显示所有文件"] = picojson::value(m.emptyShowsAll);
  return picojson::value(std::move(o));
}

std::string ZemMatchOptionsJson(const ZemMatchOptions& m) { return ZemMatchOptionsToJson(m).serialize(); }
