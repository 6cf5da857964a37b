// Process-wide state of the drawing interface and the handle releases.
#include "app/ui/render/render_ops.h"

// Holds the process-wide choice of back end and gives handle releases one common path: the active
// table's Free slot receives the native object, then the handle is deleted.
const ZemRenderOps* ZemActiveOps = nullptr;
bool ZemGdiPlusActive = false;
ZemHandle* ZemTextFactory = nullptr;
IWICImagingFactory* ZemImagingFactory = nullptr;

namespace {

template <typename H>
void Release(H* handle, void (*ZemRenderOps::*slot)(void*)) {
  if (!handle) return;
  // Uses the table active now, so release handles before switching back ends. Without a table,
  // only the handle is deleted.
  if (handle->native && ZemActiveOps) (ZemActiveOps->*slot)(handle->native);
  handle->native = nullptr;
  delete handle;
}

}  // namespace

void ZemReleaseTarget(ZemRenderTarget* target) { Release(target, &ZemRenderOps::FreeTarget); }
void ZemReleaseBrush(ZemBrush* brush) { Release(brush, &ZemRenderOps::FreeBrush); }
void ZemReleaseTextFormat(ZemTextFormat* format) { Release(format, &ZemRenderOps::FreeTextFormat); }
void ZemCachedLayoutFree(ZemTextLayout* layout) { Release(layout, &ZemRenderOps::FreeTextLayout); }
void ZemReleaseGeometry(ZemGeometry* geometry) { Release(geometry, &ZemRenderOps::FreeGeometry); }
void ZemReleaseStroke(ZemStrokeStyle* stroke) { Release(stroke, &ZemRenderOps::FreeStroke); }

ZemBitmap* ZemBitmapAddRef(ZemBitmap* bitmap) {
  if (bitmap) ++bitmap->refCount;
  return bitmap;
}

void ZemBitmapRelease(ZemBitmap* bitmap) {
  if (!bitmap) return;
  // With two holders the first release takes the count from 2 to 1 and frees nothing.
  if (--bitmap->refCount > 0) return;
  Release(bitmap, &ZemRenderOps::FreeBitmap);
}
