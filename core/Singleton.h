#pragma once

// Records the one live object of a class. The class keeps its own instance pointer for access;
// this base only tracks construction and destruction.
template <class T>
class Singleton {
 protected:
  Singleton() { s_object = static_cast<T*>(this); }
  ~Singleton() { s_object = nullptr; }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  static inline T* s_object = nullptr;
};
