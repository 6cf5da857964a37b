// The four switches, the language choice, the message table and the menu item.
#include <cstring>

#include "picojson.h"
#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

bool ReadConfigBool(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (it->second.is<bool>()) return it->second.get<bool>();
  if (it->second.is<std::string>()) {
    const std::string& s = it->second.get<std::string>();
    return s == "1" || s == "true";
  }
  return true;
}

bool ParseObject(const char* text, int length, picojson::object* out) {
  if (!text || length <= 0) return false;
  picojson::value v;
  std::string err;
  picojson::parse(v, text, text + length, &err);
  if (!err.empty() || !v.is<picojson::object>()) return false;
  *out = v.get<picojson::object>();
  return true;
}

// zh-CN, zh-TW, en, ko, th, ms.
const wchar_t* const kMessages[kMessageCount][6] = {
    {L"搜索引擎尚未就绪", L"搜尋引擎尚未就緒", L"Search engine is not ready yet", L"검색 엔진이 아직 준비되지 않았습니다",
     L"โปรแกรมค้นหายังไม่พร้อม", L"Enjin carian belum sedia"},
    {L"取不到文件路径", L"無法取得檔案路徑", L"Could not get the file path", L"파일 경로를 가져올 수 없습니다",
     L"ไม่สามารถอ่านเส้นทางไฟล์ได้", L"Tidak dapat mendapatkan laluan fail"},
    {L"文件对话框已关闭，请回到文件对话框重新打开跳转窗口", L"檔案對話方塊已關閉，請回到檔案對話方塊重新開啟跳轉視窗",
     L"The file dialog has closed. Return to the file dialog to open the jump window again",
     L"파일 대화 상자가 닫혔습니다. 파일 대화 상자로 돌아가 점프 창을 다시 여세요",
     L"กล่องโต้ตอบไฟล์ถูกปิดแล้ว กลับไปที่กล่องโต้ตอบไฟล์เพื่อเปิดหน้าต่างข้ามอีกครั้ง",
     L"Dialog fail telah ditutup. Kembali ke dialog fail untuk membuka semula tetingkap lompat"},
    {L"无法打开「文件对话框跳转」窗口（索引建立中或已达窗口上限）",
     L"無法開啟「檔案對話方塊跳轉」視窗（索引建立中或已達視窗上限）",
     L"Cannot open the \"File Dialog Jump\" window (index is being built or the window limit was reached)",
     L"\"파일 대화 상자 점프\" 창을 열 수 없습니다(인덱스 작성 중이거나 창 수가 한도에 도달했습니다)",
     L"ไม่สามารถเปิดหน้าต่าง \"ข้ามกล่องโต้ตอบไฟล์\" (กำลังสร้างดัชนีหรือจำนวนหน้าต่างเต็มแล้ว)",
     L"Tidak dapat membuka tetingkap \"Lompat Dialog Fail\" (indeks sedang dibina atau had tetingkap telah dicapai)"},
    {L"先用 ↑↓ 选中一项，再双击或回车填入", L"先用 ↑↓ 選取一項，再雙擊或按 Enter 填入",
     L"Select an item with ↑↓ first, then double-click or press Enter to fill it in",
     L"↑↓로 항목을 먼저 선택한 다음 두 번 클릭하거나 Enter를 눌러 채우세요",
     L"ใช้ ↑↓ เลือกรายการก่อน แล้วดับเบิลคลิกหรือกด Enter เพื่อเติม",
     L"Pilih item dengan ↑↓ dahulu, kemudian klik dua kali atau tekan Enter untuk mengisi"},
    {L"选中项已失效，请重新选择", L"選取項目已失效，請重新選取",
     L"The selected item is no longer valid; please select again", L"선택한 항목이 더 이상 유효하지 않습니다. 다시 선택하세요",
     L"รายการที่เลือกไม่ถูกต้องแล้ว โปรดเลือกใหม่", L"Item yang dipilih tidak lagi sah; sila pilih semula"},
    {L"这是选择文件夹对话框，请选文件夹", L"這是選擇資料夾對話方塊，請選資料夾",
     L"This is a folder-picker dialog; please choose a folder", L"폴더 선택 대화 상자입니다. 폴더를 선택하세요",
     L"นี่คือกล่องโต้ตอบเลือกโฟลเดอร์ โปรดเลือกโฟลเดอร์", L"Ini ialah dialog pemilih folder; sila pilih folder"},
    {L"文件名回填失败，请手动输入", L"檔名回填失敗，請手動輸入", L"Could not fill in the file name; please type it manually",
     L"파일 이름을 채우지 못했습니다. 직접 입력하세요", L"เติมชื่อไฟล์ไม่สำเร็จ โปรดพิมพ์เอง",
     L"Gagal mengisi nama fail; sila taip secara manual"},
    {L"文件名没写进对话框，已停在文件名框，请确认后手动保存/打开", L"檔名未寫入對話方塊，已停在檔名欄，請確認後手動儲存/開啟",
     L"The file name was not written into the dialog. Focus is in the name box; check it and save/open manually",
     L"파일 이름이 대화 상자에 입력되지 않았습니다. 이름 입력란을 확인한 후 직접 저장/여세요",
     L"ชื่อไฟล์ไม่ได้เขียนลงในกล่องโต้ตอบ เคอร์เซอร์อยู่ที่ช่องชื่อไฟล์แล้ว โปรดตรวจสอบและบันทึก/เปิดเอง",
     L"Nama fail tidak ditulis ke dalam dialog. Fokus berada di kotak nama; semak dan simpan/buka secara manual"},
    {L"这个对话框不支持写入路径", L"此對話方塊不支援寫入路徑", L"This dialog does not support writing a path into it",
     L"이 대화 상자에는 경로를 쓸 수 없습니다", L"กล่องโต้ตอบนี้ไม่รองรับการเขียนเส้นทาง",
     L"Dialog ini tidak menyokong penulisan laluan"},
    {L"填入文件对话框", L"填入檔案對話方塊", L"Fill into file dialog", L"파일 대화 상자에 채우기", L"เติมลงในกล่องโต้ตอบไฟล์",
     L"Isi ke dalam dialog fail"},
    {L"另一个对话框到了前面，填入已停止", L"另一個對話方塊到了前面，填入已停止",
     L"Another dialog came to the front, so the fill was stopped",
     L"다른 대화 상자가 앞으로 나와 채우기를 멈췄습니다", L"มีกล่องโต้ตอบอื่นขึ้นมาด้านหน้า จึงหยุดการเติมแล้ว",
     L"Dialog lain telah ke hadapan, jadi pengisian dihentikan"},
};

}  // namespace

DialogHookConfig ParseDialogHookConfig(const char* reply, int length) {
  DialogHookConfig c;
  picojson::object o;
  if (!ParseObject(reply, length, &o)) return c;
  c.typeToSearch = ReadConfigBool(o, "输入即搜");
  c.autoPopup = ReadConfigBool(o, "自动弹出");
  c.dockBeside = ReadConfigBool(o, "停靠旁边");
  c.typeToExtension = ReadConfigBool(o, "类型转扩展名");
  return c;
}

int LanguageFromLangId(unsigned langId) {
  switch (langId & 0x3FF) {
    case 0x04:
      return (langId >> 10) == 1 ? 1 : 0;
    case 0x12:
      return 3;
    case 0x1E:
      return 4;
    case 0x3E:
      return 5;
    default:
      return 2;
  }
}

int LanguageFromSettings(int systemChoice, const char* reply, int length) {
  picojson::object o;
  if (!ParseObject(reply, length, &o)) return systemChoice;
  auto it = o.find("语言");
  if (it == o.end() || !it->second.is<std::string>()) return systemChoice;
  static const char* const kCodes[6] = {"zh", "zh-TW", "en", "ko", "th", "ms"};
  for (int i = 0; i < 6; ++i) {
    if (it->second.get<std::string>() == kCodes[i]) return i;
  }
  return systemChoice;
}

const wchar_t* MessageText(int language, int index) {
  if (index < 0 || index >= kMessageCount) return L"";
  if (language < 0 || language > 5) language = 2;
  return kMessages[index][language];
}

int MessageKind(int index) { return index == 4 || index == 5 ? 0 : 2; }

int WriteFillMenu(int language, char* out, int outLen) {
  std::string text = "[{\"标识\":\"fill-dialog\",\"文字\":\"" + WideToUtf8(MessageText(language, 10)) + "\",\"顺序\":0}]";
  int n = static_cast<int>(text.size());
  if (out && outLen > 0 && outLen >= n + 1) {
    std::memcpy(out, text.c_str(), n + 1);
    return n;
  }
  return n + 1;
}

}  // namespace dialoghook
