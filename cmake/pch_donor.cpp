// Compiled only to give the precompiled header it carries a target of its own.
