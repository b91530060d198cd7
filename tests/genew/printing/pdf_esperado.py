#!/usr/bin/python3
"""Writes pagina_fija.pdf, the file the PDF writer must produce for the fixed
pages drawn by PdfVectorialWriterTest. Built from the file format's fragments
with Python's own number formatting and Windows-1252 codec, independently of
the writer. Run: /usr/bin/python3 pdf_esperado.py"""
import os


def num(v):
    s = '%.3f' % v
    return '0.000' if s == '-0.000' else s


def pt(mm):
    return mm * 72 / 25.4


def color(r, g, b):
    return ' '.join(num(c / 255.0) for c in (r, g, b))


def pdf_string(text):
    out = '('
    for b in text.encode('cp1252', errors='replace'):
        if b in b'()\\':
            out += '\\' + chr(b)
        elif b < 32 or b > 126:
            out += '\\%03o' % b
        else:
            out += chr(b)
    return out + ')'


class Page:
    def __init__(self, wmm, hmm):
        self.w, self.h = pt(wmm), pt(hmm)
        self.lines, self.images = [], []

    def text(self, font, size, rgb, xmm, ymm, text):
        y = self.h - pt(ymm) - 0.82 * size
        self.lines.append('BT /%s %s Tf %s rg %s %s Td %s Tj ET' % (
            font, num(size), color(*rgb), num(pt(xmm)), num(y), pdf_string(text)))

    def width(self, px, dpi):
        dpi = 150 if dpi < 1 else dpi
        px = 1 if px < 1 else px
        return num(px * 72.0 / dpi)

    def line(self, x1, y1, x2, y2, px, dpi, rgb, dotted):
        self.lines.append('[1 2] 0 d' if dotted else '[] 0 d')
        self.lines.append('q %s RG %s w %s %s m %s %s l S Q' % (
            color(*rgb), self.width(px, dpi), num(pt(x1)), num(self.h - pt(y1)),
            num(pt(x2)), num(self.h - pt(y2))))

    def rect(self, x1, y1, x2, y2, px, dpi, pen, brush, op, dotted=False):
        self.lines.append('[1 2] 0 d' if dotted else '[] 0 d')
        h = pt(y2 - y1)
        self.lines.append('q %s RG %s rg %s w %s %s %s %s re %s Q' % (
            color(*pen), color(*brush), self.width(px, dpi), num(pt(x1)),
            num(self.h - pt(y1) - h), num(pt(x2 - x1)), num(h), op))

    def image(self, x1, y1, x2, y2, w, h, pixels):
        name = 'Im%d' % (len(self.images) + 1)
        self.images.append((name, w, h, bytes(pixels)))
        hh = pt(y2 - y1)
        self.lines.append('q %s 0 0 %s %s %s cm /%s Do Q' % (
            num(pt(x2 - x1)), num(hh), num(pt(x1)), num(self.h - pt(y1) - hh), name))


BLACK = (0, 0, 0)
picture = [255, 0, 0, 0, 255, 0, 0, 0, 255,
           255, 255, 255, 255, 255, 255, 10, 20, 30]  # the transparent pixel is white

p1 = Page(210, 297)
p1.text('F1', 12, BLACK, 20, 20, 'Año (1) Helvética normal')
p1.text('F2', 12, (255, 0, 0), 20, 30, 'Señal \\ barra')
p1.text('F3', 9, (0, 0, 255), 20, 40, 'Cigüeña itálica')
p1.text('F4', 14, (0, 128, 0), 20, 50, 'Pingüino €5')
p1.text('F5', 10, BLACK, 20, 60, 'Courier ÁÉÍÓÚ')
p1.text('F6', 11, BLACK, 20, 70, 'Courier negrita ñÑ')
p1.text('F7', 11, BLACK, 20, 80, 'Courier cursiva')
p1.text('F8', 11, BLACK, 20, 90, 'Courier ambas')
p1.line(20, 100, 190, 100, 2, 300, BLACK, False)
p1.line(20, 105, 190, 105, 0, 0, (255, 0, 0), False)
p1.line(20, 110, 190, 110, 1, 72, BLACK, True)
p1.line(20, 115, 190, 115, 3, 150, BLACK, False)
p1.line(20, 120, 190.5, 125.25, 1, 96, BLACK, False)
p1.rect(20, 150, 80, 180, 3, 150, BLACK, (255, 255, 0), 'B')
p1.rect(90, 150, 110, 160, 1, 150, BLACK, (128, 128, 128), 'f')
p1.rect(20, 190, 80, 200, 1, 150, BLACK, (255, 255, 255), 'S')
p1.rect(90, 190, 110, 200, 2, 150, (0, 0, 255), (255, 0, 0), 'S', dotted=True)
p1.image(120, 150, 150, 170, 3, 2, picture)

p2 = Page(215.9, 279.4)
p2.text('F1', 10, BLACK, 10, 10, 'Segunda página')
p2.image(10, 20, 40, 40, 3, 2, picture)
p2.image(50, 20, 51, 21, 1, 1, [0, 0, 0])

pages = [p1, p2]
fonts = ['Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Helvetica-BoldOblique',
         'Courier', 'Courier-Bold', 'Courier-Oblique', 'Courier-BoldOblique']

n = 11
for p in pages:
    p.image_ids = list(range(n, n + len(p.images)))
    n += len(p.images)
    p.content_id, p.page_id = n, n + 1
    n += 2

objects = {1: b'<< /Type /Catalog /Pages 2 0 R >>',
           2: ('<< /Type /Pages /Kids [' + ''.join('%d 0 R ' % p.page_id for p in pages)
               + '] /Count %d >>' % len(pages)).encode()}
for i, f in enumerate(fonts):
    objects[3 + i] = ('<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>' % f).encode()
for p in pages:
    for oid, (name, w, h, data) in zip(p.image_ids, p.images):
        objects[oid] = ('<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB '
                        '/BitsPerComponent 8 /Length %d >>\nstream\n' % (w, h, len(data))).encode() \
            + data + b'\nendstream'
    content = b''.join(line.encode('ascii') + b'\r\n' for line in p.lines)
    objects[p.content_id] = b'<< /Length %d >>\nstream\n' % len(content) + content + b'endstream'
    resources = ('<< /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R /F6 8 0 R /F7 9 0 R '
                 '/F8 10 0 R >>')
    if p.images:
        resources += ' /XObject << ' + ''.join('/%s %d 0 R ' % (img[0], oid)
                                               for oid, img in zip(p.image_ids, p.images)) + ' >>'
    resources += ' >>'
    objects[p.page_id] = ('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Resources %s /Contents %d 0 R >>'
                          % (num(p.w), num(p.h), resources, p.content_id)).encode()

out = bytearray(b'%PDF-1.4\n%GENELIMP vector PDF\n')
offsets = []
for oid in range(1, n):
    offsets.append(len(out))
    out += b'%d 0 obj\n' % oid + objects[oid] + b'\nendobj\n'
xref = len(out)
out += b'xref\n0 %d\n0000000000 65535 f \n' % n
for off in offsets:
    out += b'%010d 00000 n \n' % off
out += b'trailer << /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF' % (n, xref)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pagina_fija.pdf'), 'wb') as f:
    f.write(out)
