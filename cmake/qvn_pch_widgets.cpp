// The translation unit that makes the precompiled header of the targets that reach Qt Widgets.
