#pragma once
// The early-silicon rule. The die "KQ3T3F8" is early silicon: unless the host supports the option
// "VERIFICATION", its programs come from the "JESD71_ES" template and its SVF files leave out every
// verify section. Its erase wait and its pass-key match differ by the die alone, option or not.
// Each call reads the host's configuration afresh.

// The configuration variable "DIE" names the early-silicon die (an absent variable does not).
bool gadroIsEarlySiliconDie();
// The early-silicon die without the "VERIFICATION" option.
bool gadroIsEarlySiliconFlow();
// The STAPL standard whose template the device's program is written from: "JESD71_ES" in the
// early-silicon flow, "JESD71" otherwise.
const char* gadroTemplateStandard();
