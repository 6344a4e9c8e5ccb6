#include "engine/gui/GuiContext.h"

namespace vestrel {

GuiContext& GuiContext::Current() {
    static GuiContext context;
    return context;
}

}  // namespace vestrel
