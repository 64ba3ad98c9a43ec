// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a logo as WinBoard does, with LoadImage(..., IMAGE_BITMAP, ...,
// LR_LOADFROMFILE), and prints its size and colour depth as Windows sees
// them; exits 1 when Windows does not load it as a bitmap.
//
//   tinhawk-loadlogo FILE.bmp
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: tinhawk-loadlogo FILE.bmp\n");
        return 2;
    }
    HANDLE image = LoadImageA(nullptr, argv[1], IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (image == nullptr) {
        printf("LoadImage failed on %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    BITMAP bitmap;
    if (GetObjectA(image, sizeof bitmap, &bitmap) != sizeof bitmap) {
        printf("GetObject failed on the bitmap of %s\n", argv[1]);
        return 1;
    }
    printf("%ld x %ld, %u bits a pixel\n", bitmap.bmWidth, bitmap.bmHeight, unsigned(bitmap.bmBitsPixel));
    DeleteObject(image);
    return 0;
}
