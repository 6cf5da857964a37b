#include "app/plainspeech/extension.h"

#include <unordered_map>
#include <unordered_set>


namespace {

// The family table in table order: family words separated by commas,
// extensions by blanks. All look-ups are caseless whole-text compares.
struct FamilyRow {
  const wchar_t* words;
  const wchar_t* extensions;
};
const FamilyRow kRows[] = {
    {L"图片,图像,照片,相片,图片格式,图像格式,图,图文件,图片文件,图像文件,照片文件,相片文件,截图,截图文件,图画,图片类,图像类,截屏,截屏文件,照片类,壁纸,picture,pictures,image,images,photo,photos,pic,pics",
     L"jpg jpeg png gif bmp webp tiff tif svg ico heic heif psd apng raw cr2 cr3 nef arw dng orf rw2"},
    {L"视频,影片,录像,视频格式,影视,影视文件,片子,短片,视频文件,影片文件,电影,电视剧,剧集,连续剧,动漫,视频档,短视频,小视频,小电影,动画,高清视频,video,videos,movie,movies,film,films,mv,vlog",
     L"mp4 mkv avi mov wmv flv webm m4v mpg mpeg 3gp ts m2ts rm rmvb vob ogv"},
    {L"音频,音乐,声音,歌曲,歌,音频格式,音乐文件,声音文件,音频文件,歌曲文件,乐曲,音效,录音,music,audio,song,songs",
     L"mp3 wav flac aac ogg wma m4a ape amr mid midi aiff opus alac"},
    {L"文档,文稿,文本文档,文字,文档文件,文本文件,文稿文件,文字文件,文章,文档格式,document,documents",
     L"pdf doc docx txt md markdown rtf odt pages tex"},
    {L"表格,电子表格,工作表,表格文件,表文件,电子表格文件,spreadsheet,spreadsheets",
     L"xls xlsx csv ods et numbers"},
    {L"演示,幻灯片,演示文稿,ppt,演示文件,幻灯片文件,ppt文件,演示文档,powerpoint,presentation,presentations",
     L"ppt pptx pptm pps ppsx odp key"},
    {L"office,办公,办公文档,办公文件,办公软件,office文档,办公套件",
     L"doc docx xls xlsx ppt pptx pot potx"},
    {L"压缩包,压缩文件,归档,压缩,打包,压缩包文件,打包文件,归档文件,归档包,压缩档,archive,archives,compressed",
     L"zip rar 7z tar gz gzip bz2 xz z iso cab arj lz4 zst"},
    {L"程序,可执行,可执行文件,应用,软件,软件文件,程序文件,应用程序,应用文件,可执行程序,program,programs,application,applications,software,app",
     L"exe msi com scr lnk"},
    {L"安装包,安装文件,安装程序,installer,setup",
     L"exe msi msix appx msixbundle appxbundle iso img com scr dmg pkg deb rpm appimage"},
    {L"脚本,批处理,脚本文件,批处理文件,脚本程序,脚本档,script,scripts",
     L"bat cmd sh ps1 vbs"},
    {L"代码,源码,源代码,程序代码,源码文件,代码文件,程序代码文件,源代码文件,编程文件,程序源码,code,source,sourcecode",
     L"c cpp cc h hpp cs java py js ts jsx tsx html htm css scss less json xml yaml yml go rs rb php swift kt sql lua"},
    {L"字体,字体文件,字型,字库,font,fonts",
     L"ttf otf woff woff2 ttc fon"},
    {L"电子书,电纸书,电子书文件,电子书籍,电子书格式,书,书籍,ebook,ebooks",
     L"epub mobi azw azw3 fb2 djvu lit"},
    {L"字幕,字幕文件,字幕档,subtitle,subtitles",
     L"srt ass ssa sub vtt smi"},
    {L"日志,日志文件,记录文件,运行记录,日志档,log,logs",
     L"log"},
    {L"临时文件,缓存,临时,缓存文件,缓存档,临时档,temporary",
     L"tmp temp bak cache swp db-journal"},
    {L"快捷方式,链接,链接文件,快捷方式文件,快捷方式档,shortcut,shortcuts,link,links",
     L"lnk url"},
    {L"word,word文档,word文件,微软word",
     L"doc docx docm dot dotx rtf odt pages wps"},
    {L"excel,excel表格,excel文件",
     L"xls xlsx xlsm xlsb xlt xltx csv ods et numbers"},
    {L"python,python3,python文件",
     L"py pyw pyi ipynb"},
    {L"javascript,node,nodejs,node.js,react",
     L"js jsx mjs cjs ts tsx mts cts"},
    {L"typescript,ts代码",
     L"ts tsx mts cts"},
    {L"cplusplus,c++代码,c语言",
     L"c cpp cc cxx h hpp hxx inl"},
    {L"csharp,c#代码",
     L"cs csx"},
    {L"android,安卓,apk安装包",
     L"apk aab apks xapk"},
    {L"动图,动图文件,动态图片",
     L"gif webp apng mng"},
    {L"文本,纯文本,文本类",
     L"txt md markdown rtf tex log ini cfg conf"},
    {L"扫描件,扫描文件,扫描图片,发票",
     L"pdf jpg jpeg png tif tiff bmp"},
    {L"无损音乐,无损音频,无损",
     L"flac wav ape aiff alac"},
    {L"photoshop,psd源文件",
     L"psd psb"},
    {L"latex,tex文件",
     L"tex latex sty cls bib"},
    {L"docker,dockerfile",
     L"yml yaml json sh toml dockerfile"},
    {L"notepad,记事本",
     L"txt log ini cfg md"},
    {L"网页,网页文件,网页格式,前端,前端文件,前端代码,web,website,webpage,webpages",
     L"html htm mhtml mht webarchive xhtml"},
    {L"数据库,数据库文件,数据文件,database,databases",
     L"db db3 sqlite sqlite3 mdb accdb dbf frm ibd myd myi"},
    {L"设计图,设计文件,设计稿,设计源文件,设计,design,designs",
     L"psd ai indd sketch fig xd cdr dwg dxf afdesign afphoto"},
    {L"3d,3d模型,3d文件,三维,三维模型,三维文件,3dmodel,3dmodels",
     L"obj fbx stl blend max ma mb c4d 3ds gltf glb usd usdz"},
    {L"种子,种子文件,bt,bt文件,torrent,torrents,磁力,磁力链接,磁力链,magnet",
     L"torrent"},
    {L"配置文件,配置,设置文件",
     L"ini cfg conf config json yaml yml toml xml properties env"},
    {L"证书,证书文件,数字证书,certificate,certificates",
     L"crt cer pem pfx p12 der p7b"},
    {L"密钥,密钥文件,私钥,公钥",
     L"key pem p12 pfx asc gpg pgp"},
    {L"虚拟磁盘,虚拟硬盘,虚拟磁盘文件,vhd文件,虚拟盘,虚拟机镜像,虚拟机磁盘,虚拟机硬盘",
     L"vhd vhdx vmdk vdi qcow qcow2"},
    {L"镜像,镜像文件,系统镜像,光盘镜像,光盘映像,系统映像,iso文件",
     L"iso img bin cue nrg mdf mds toast"},
    {L"jar包,java包,java归档",
     L"jar war ear"},
    {L"wps文档,wps文件,wps表格,wps演示",
     L"wps et dps"},
    {L"图标,图标文件,图标库,icon,icons",
     L"ico icns cur ani"},
    {L"驱动程序,驱动文件,驱动包,driver,drivers",
     L"sys inf drv cat ocx cpl dll"},
    {L"备份,备份文件,备份包,backup,backups,存档文件",
     L"bak backup old acr tbi wbcat 001 002 003"},
    {L"思维导图,思维导图文件,脑图,脑图文件,mindmap,mindmaps,xmind",
     L"xmind mm mmp kmm opml emmx freemind"},
    {L"图纸,工程图,机械图,建筑图,cad,cad图纸,cad文件,平面图",
     L"dwg dxf dwf dwt dws step stp iges igs skp prt asm slprt"},
    {L"邮件,邮件文件,mail,mails,eml",
     L"eml msg mbox pst ost"},
    {L"注册表,注册表文件,reg文件",
     L"reg"},
    {L"帮助文档,帮助文件,帮助,chm,手册",
     L"chm hlp"},
    {L"矢量图,矢量图文件,矢量文件,vector",
     L"ai eps svg cdr wmf emf"},
    {L"位图,位图文件,bitmap",
     L"bmp dib tga"},
    {L"库文件,程序库,动态库,静态库,动态链接库,库文件格式,程序库格式",
     L"so lib dylib a o"},
    {L"插件,插件文件,浏览器插件,扩展插件",
     L"xpi crx vsix wgt"},
    {L"铃声,铃声文件,手机铃声",
     L"m4r mmf"},
    {L"联系人,联系人文件,通讯录,通讯录文件",
     L"vcf vcard"},
    {L"日历,日历文件,日程表,日程文件",
     L"ics vcs"},
    {L"剪辑工程,剪辑工程文件,视频工程,视频工程文件",
     L"prproj aep aepx drp veg fcpxml mlt"},
    {L"歌词,歌词文件,lyrics",
     L"lrc kar"},
};

std::vector<std::wstring> Split(const wchar_t* s, wchar_t sep) {
  std::vector<std::wstring> out;
  std::wstring cur;
  for (; *s; ++s) {
    if (*s == sep) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(*s);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

const std::vector<ZemExtFamily>& ZemExtFamilies() {
  static const std::vector<ZemExtFamily> families = [] {
    std::vector<ZemExtFamily> f;
    for (const FamilyRow& r : kRows) f.push_back({Split(r.words, L','), Split(r.extensions, L' ')});
    return f;
  }();
  return families;
}

void ZemAppendUnique(std::vector<std::wstring>& list, const std::wstring& text) {
  for (const std::wstring& s : list)
    if (s == text) return;
  list.push_back(text);
}

namespace {

// Caseless look-ups through keys with ASCII letters lowered; the first row
// holding a word wins, as a scan in table order would find it.
struct Index {
  std::unordered_map<std::wstring, size_t> words;
  std::unordered_set<std::wstring> extensions;
};
const Index& FamilyIndex() {
  static const Index index = [] {
    Index ix;
    const auto& f = ZemExtFamilies();
    for (size_t r = 0; r < f.size(); ++r) {
      for (const std::wstring& w : f[r].words) ix.words.emplace(ZemLowerAscii(w), r);
      for (const std::wstring& e : f[r].extensions) ix.extensions.insert(ZemLowerAscii(e));
    }
    return ix;
  }();
  return index;
}

}  // namespace

bool ZemExtFamilyExtensions(const std::wstring& word, std::vector<std::wstring>* out) {
  if (word.empty()) return false;
  const Index& ix = FamilyIndex();
  auto it = ix.words.find(ZemLowerAscii(word));
  if (it == ix.words.end()) return false;
  if (out)
    for (const std::wstring& e : ZemExtFamilies()[it->second].extensions) ZemAppendUnique(*out, e);
  return true;
}

bool ZemIsFamilyExtension(const std::wstring& word) {
  if (word.empty()) return false;
  return FamilyIndex().extensions.count(ZemLowerAscii(word)) > 0;
}

bool ZemIsFamilyWordOrExtension(const std::wstring& word) {
  return ZemExtFamilyExtensions(word, nullptr) || ZemIsFamilyExtension(word);
}
