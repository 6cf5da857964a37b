// The engine's JSON tree: nodes and conversions, documents and views, text
// printer and parser, binary form, and the keyed containers they stand on.
#pragma once
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/json/json_node.h"
#include "engine/foundation/json/text_map.h"

