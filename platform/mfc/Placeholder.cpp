// Defines a single empty function, so a call to it does nothing.
void TavMfcPlaceholder() {}
