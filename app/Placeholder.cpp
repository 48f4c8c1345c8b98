// An empty function: it takes nothing, returns nothing and changes no state.
void TavAppPlaceholder() {}
