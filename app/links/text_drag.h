// Dragging text out of the program: a data object that offers one text as
// CF_UNICODETEXT in global memory, the drop source every drag of the program
// shares (Esc cancels, releasing the buttons drops, default cursors), and the
// one call into the system's drag loop, which tests replace. UI thread only;
// OLE must be initialised on it.
#pragma once
#include <string>

struct IDataObject;
struct IDropSource;

// New objects with one reference each (the caller releases them); null when
// memory runs out.
IDataObject* ZemTextDataObjectCreate(const std::wstring& text);
IDropSource* ZemDropSourceCreate();

// Runs the drag loop (DoDragDrop) with the allowed effects; returns its
// result code and writes the effect chosen. A test hook replaces the call.
long ZemRunDragDrop(IDataObject* data, IDropSource* source, unsigned long allowedEffects,
                    unsigned long* effect);
using ZemDragDropHook = long (*)(IDataObject* data, IDropSource* source, unsigned long allowedEffects,
                                 unsigned long* effect);
// Null restores the system's call.
void ZemSetDragDropHookForTests(ZemDragDropHook hook);

// Makes the data object and the drop source for the text and runs the loop
// allowing only the copy effect. Nothing for an empty text.
long ZemDragTextOut(const std::wstring& text);
