// A kernel whose buffer sits at the wrong binding: the backend must refuse it.
#ifdef KERNEL_WrongCS
layout(std430, binding = 3) buffer Data { float data[]; };
void main() { data[0] = 1.0; }
#endif
