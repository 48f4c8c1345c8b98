// Does nothing: an empty function without parameters, result or side effects.
void TavUiPlaceholder() {}
