/*
 * Numbers the languages explicitly, so reordering the names leaves their values unchanged.
 */
#pragma once

namespace vestrel {

enum class AppLanguage { Ko = 0, En = 1, Ja = 2, Zh = 3 };

}  // namespace vestrel
