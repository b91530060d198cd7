/*
 * Turns RTF bytes into plain text in one forward pass. Leer walks the input: braces push and pop a
 * group state, a backslash goes to Control, and other characters go to Byte. Two paths lead to the
 * result: raw bytes wait in bytes_ until Volcar decodes them with the current code page, while
 * characters already known as Unicode go through Texto. Both Texto and FinLinea flush the waiting
 * bytes before adding their own text, which keeps the output in document order. TextoRTF runs it
 * all on a reader made for a single call.
 */
#include "LectorRTF.h"

#include <platform/os/TextEncoding.h>

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <vector>

namespace qvn {

namespace {

// Destinations whose text is not the document's body.
const QSet<QByteArray> &DestinosOmitidos()
{
    // Names are stored without the backslash and matched case-sensitively. Palabra looks here
    // before anything else, so a word listed here never acts as a control. "fldinst" is listed but
    // "fldrslt" is not: a field's instruction is dropped and its visible result stays.
    static const QSet<QByteArray> destinos{"fonttbl",
                                           "colortbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "fldinst",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "object",
                                           "objdata",
                                           "xmlnstbl",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "filetbl",
                                           "revtbl",
                                           "pgdsctbl",
                                           "bkmkstart",
                                           "bkmkend",
                                           "nonshppict",
                                           "datafield",
                                           "footnote",
                                           "annotation",
                                           "atnid",
                                           "atnauthor",
                                           "private",
                                           "userprops",
                                           "docvar",
                                           "template",
                                           "mmathPr",
                                           "wgrffmtfilter"};
    return destinos;
}

// Control words that stand for one character. The wide spaces come out as ordinary spaces.
const QHash<QByteArray, QChar> &Simbolos()
{
    static const QHash<QByteArray, QChar> simbolos{{"emdash", QChar(0x2014)},    {"endash", QChar(0x2013)},
                                                   {"bullet", QChar(0x2022)},    {"lquote", QChar(0x2018)},
                                                   {"rquote", QChar(0x2019)},    {"ldblquote", QChar(0x201C)},
                                                   {"rdblquote", QChar(0x201D)}, {"emspace", QChar(u' ')},
                                                   {"enspace", QChar(u' ')},     {"qmspace", QChar(u' ')}};
    return simbolos;
}

// Reads one document once: the position, group stack and text are never reset. It keeps a
// reference to the caller's bytes, which must outlive it.
class TLector
{
public:
    explicit TLector(const QByteArray &Rtf) : rtf_(Rtf) {}

    QString Leer()
    {
        // The base state, so that pila_.back() is valid even for text outside any group.
        pila_.push_back(Estado{});
        while (pos_ < rtf_.size()) {
            const char c = rtf_[pos_++];
            if (c == '{') {
                // A group starts with a copy of its parent's state, so an omitted destination also
                // omits the groups nested in it.
                pila_.push_back(pila_.back());
            } else if (c == '}') {
                // A surplus "}" is ignored; popping the base state would leave pila_.back()
                // without an element.
                if (pila_.size() > 1)
                    pila_.pop_back();
            } else if (c == '\\') {
                // Bare line breaks only wrap the RTF source: they are not text, nor do they count
                // as replacement characters.
                Control();
            } else if (c != '\r' && c != '\n') {
                Byte(c);
            }
        }
        // Bytes after the last control are still undecoded here.
        Volcar();
        if (!texto_.isEmpty() && !texto_.endsWith(QLatin1String("\r\n")))
            texto_ += QStringLiteral("\r\n");
        return texto_;
    }

private:
    struct Estado
    {
        bool omitir = false;
        int uc = 1;
    };

    bool Omitiendo() const { return pila_.back().omitir; }

    void Byte(char b)
    {
        if (reemplazos_ > 0) {
            --reemplazos_;
            return;
        }
        if (!Omitiendo())
            bytes_ += b;
    }
    void Texto(const QString &t)
    {
        // A character given by a control word ends any pending run of replacements.
        reemplazos_ = 0;
        if (Omitiendo())
            return;
        Volcar();
        texto_ += t;
    }
    void Volcar()
    {
        if (bytes_.isEmpty())
            return;
        // Windows-1252 has its own decoder, which also serves for a code page of zero or less and
        // for one that QStringDecoder does not know.
        if (paginaCodigos_ == 1252 || paginaCodigos_ <= 0) {
            texto_ += DecodeWindows1252(bytes_);
        } else {
            QStringDecoder decodificador(QByteArray("windows-" + QByteArray::number(paginaCodigos_)).constData());
            texto_ += decodificador.isValid() ? decodificador.decode(bytes_) : DecodeWindows1252(bytes_);
        }
        bytes_.clear();
    }
    void FinLinea()
    {
        if (Omitiendo())
            return;
        Volcar();
        // Each cell ends in a tab, so a row would end in a spare one: "a\cell b\cell\row" gives
        // "a", tab, "b", CR LF. Only one tab is removed, so an empty last cell still shows its
        // separator.
        if (texto_.endsWith(u'\t'))
            texto_.chop(1);
        texto_ += QStringLiteral("\r\n");
    }

    void Control()
    {
        if (pos_ >= rtf_.size())
            return;
        const char c = rtf_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
            case '\'': {
                bool ok = false;
                // Two hex digits make one byte in the code page: "\'e9" is 0xE9, "é" in
                // Windows-1252. It goes through Byte, so it can also be a replacement character.
                // Both positions are skipped even when they are not hex.
                const int valor = rtf_.mid(pos_, 2).toInt(&ok, 16);
                pos_ += 2;
                if (ok)
                    Byte(char(valor));
                break;
            }
            case '*':
                // Lasts until the group closes, since nothing sets omitir back to false.
                pila_.back().omitir = true;
                break;
            case '{':
            case '}':
            case '\\':
                Byte(c);
                break;
            case '~':
                Texto(QString(QChar(0xA0)));
                break;
            case '_':
                Texto(QStringLiteral("-"));
                break;
            case '\r':
            case '\n':
                FinLinea();
                break;
            default: // \- optional hyphen, \| and the rest: nothing to show
                break;
            }
            return;
        }
        const qsizetype inicio = pos_;
        while (pos_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[pos_])))
            ++pos_;
        const QByteArray palabra = rtf_.mid(inicio, pos_ - inicio);
        bool conParametro = false;
        int parametro = 0;
        const qsizetype inicioNumero = pos_;
        if (pos_ < rtf_.size() && (rtf_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[pos_])))) {
            ++pos_;
            while (pos_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[pos_])))
                ++pos_;
            // A lone "-" or a number too large for int leaves conParametro false, and the word is
            // then handled as having no parameter.
            parametro = rtf_.mid(inicioNumero, pos_ - inicioNumero).toInt(&conParametro);
        }
        // One space after a control word is its delimiter, not text; a second one would be kept.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ')
            ++pos_;
        Palabra(palabra, conParametro ? parametro : 0, conParametro);
    }

    void Palabra(const QByteArray &palabra, int parametro, bool conParametro)
    {
        if (DestinosOmitidos().contains(palabra)) {
            pila_.back().omitir = true;
        } else if (palabra == "par" || palabra == "line" || palabra == "sect" || palabra == "page" ||
                   palabra == "row" || palabra == "nestrow") {
            FinLinea();
        } else if (palabra == "tab" || palabra == "cell" || palabra == "nestcell") {
            Texto(QStringLiteral("\t"));
        } else if (palabra == "u" && conParametro) {
            Texto(QString(QChar(char16_t(parametro < 0 ? parametro + 65536 : parametro))));
            // Must follow Texto, which sets the count to zero.
            reemplazos_ = pila_.back().uc;
        } else if (palabra == "uc" && conParametro) {
            pila_.back().uc = std::max(parametro, 0);
        } else if (palabra == "ansicpg" && conParametro) {
            // Bytes gathered so far belong to the previous code page and are decoded before it
            // changes.
            Volcar();
            paginaCodigos_ = parametro;
        } else if (palabra == "bin" && conParametro) {
            // Raw binary data may hold braces or backslashes, so it is jumped over unread. Should
            // the jump pass the end, the loop in Leer simply stops.
            pos_ += std::max(parametro, 0);
        } else if (const auto s = Simbolos().find(palabra); s != Simbolos().end()) {
            Texto(QString(*s));
        }
    }

    const QByteArray &rtf_;
    qsizetype pos_ = 0;
    std::vector<Estado> pila_;
    QByteArray bytes_;
    QString texto_;
    int paginaCodigos_ = 1252;
    int reemplazos_ = 0;
};

} // namespace

QString TextoRTF(const QByteArray &Rtf)
{
    return TLector(Rtf).Leer();
}

} // namespace qvn
