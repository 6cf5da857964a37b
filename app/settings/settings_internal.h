// The settings window's own entry points that its files call across the
// folder, and the headers of what it calls elsewhere: the current-window
// switch is the window model's; zoom, tool window, repaint timer, skin and
// language are window management's (app/windowing); autostart,
// registration, system texts and the folder picker are shell integration's;
// the view switch is the views' and the pane toggle the preview's (all
// included below); the Markdown view is the preview's
// (app/preview/markdown/md_view.h).
#pragma once
#include "app/links/open_link.h"
#include "app/links/system_texts.h"
#include "app/links/system_utils.h"
#include "app/links/url_apply.h"
#include "app/preview/preview.h"
#include "app/core/model/search_window.h"
#include "app/windowing/appearance.h"
#include "app/windowing/placement.h"
#include "app/ui/render/render_ops.h"
#include "app/views/views.h"

// DPI of a window (the shell's ZemGetDpi unless a test replaces the source).
int ZemSettingsWindowDpi(HWND hwnd);
void ZemSetSettingsDpiSourceForTests(int (*source)(HWND hwnd));

// ---- Pages and editors ----
// The rebuild-index dialog: closing it, and acting on a region id (2 Cancel,
// 3 Start, 100..106 field flags, 200 + i drive i).
void ZemRebuildDialogClose();
void ZemRebuildDialogAct(int32_t id);
// Submits the excluded-folder path typed in the index page's field.
void ZemAddExcludedDir(const std::wstring& path);
// The performance page's refresh signature (timer 10).
std::wstring ZemPerfSignature();

// Opens the rebuild-index dialog over the page.
void ZemRebuildDialogOpen();
// Copies a timing text of the performance page (0 load and save, 1 scan, 2 sync).
void ZemCopyPerfText(int which);
// The content-read rule editor: the chip selection, editing a rule (index
// -1: a new one) and applying a changed copy of the rule set (the engine
// updated, saved, reported).
void ZemRuleChipRangeSelect(int list, int chip);
void ZemRuleChipToggleSelect(int list, int chip);
void ZemEditReadRule(HWND owner, int list, int index);
struct ZemFileReadRuleSet;
void ZemReadRulesApply(const ZemFileReadRuleSet& rules);
// The table editors: saving each table; true (and a notice) while the engine scans.
void ZemSaveCategoryTable();
void ZemSaveAliasTable();
void ZemSaveFavoriteTable();
bool ZemRefuseWhileScanning();

