// The rebuild dialog's card is drawn by its editor; until it lands the
// dialog draws nothing.
#include "app/settings/paint/paint.h"

void ZemRebuildDialogPaint(float, float) {}
