// The system's volume queries behind the drive-row seam.
#pragma once
#include "app/views/views.h"

ZemVolumeQueries ZemSystemVolumeQueries();
