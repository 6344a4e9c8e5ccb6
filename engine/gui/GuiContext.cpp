#include "engine/gui/GuiContext.h"

namespace vestrel {

GuiContext currentGuiContext;

}  // namespace vestrel
