"""The whole X screen of $DISPLAY, read straight from the X server with Xlib.

A screenshot this way costs a few milliseconds of processor time; starting
a screenshot program for each one cost several times that, taken from the
program being timed on a machine with two cores.
"""
import ctypes

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
LSB_FIRST = 0


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, up to the fields read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDefaultScreen.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = x.XDefaultRootWindow(self.display)
        number = x.XDefaultScreen(self.display)
        self.width = x.XDisplayWidth(self.display, number)
        self.height = x.XDisplayHeight(self.display, number)

    def grab(self):
        """The screen's pixels as the X server holds them: four bytes each, blue first."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.width, self.height,
                                 ALL_PLANES, Z_PIXMAP)
        if not image:
            raise RuntimeError("the X server gave no image of the screen")
        try:
            head = image.contents
            if (head.bits_per_pixel, head.byte_order, head.bytes_per_line) != (32, LSB_FIRST, self.width * 4):
                raise RuntimeError("the screen's pixels are not 32-bit, blue first, unpadded")
            return ctypes.string_at(head.data, head.bytes_per_line * head.height)
        finally:
            self.x.XDestroyImage(image)

    def ppm(self, pixels):
        """Pixels from grab() as a PPM image."""
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3] = pixels[2::4]
        rgb[1::3] = pixels[1::4]
        rgb[2::3] = pixels[0::4]
        return b"P6 %d %d 255\n" % (self.width, self.height) + bytes(rgb)
