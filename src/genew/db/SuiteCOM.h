// The calls the system makes into the suite's shared library: bulk writing
// of a one-sheet .xlsx workbook row by row or from a description of its
// styles, cells and merged ranges (bcExcel, over libxlsxwriter),
// PDF signing (bcQVNPDFCreator, over the signer of platform/suite), with the
// certificate of a thumbprint found in the company's certificate store, and
// the card-payment gateway's message signature (bcUtilidades, on OpenSSL).
#pragma once

#include <platform/suite/AlmacenCertificados.h>

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class bcExcel
{
public:
    bcExcel();
    ~bcExcel();
    bcExcel(const bcExcel &) = delete;
    bcExcel &operator=(const bcExcel &) = delete;

    bool CrearDocumentoMasivo(const QString &NombreArchivo, QString &msgError);
    bool IniciarDatosColumnas();
    // Width in characters of the column, from 1.
    bool AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho);
    bool CerrarDatosColumnas();
    bool IniciarDatosHoja();
    bool IniciarFilaMasivo(int IndiceFila);
    // A cell holds at most MaxCaracteresCelda characters: a longer text is
    // written cut there and counted in TextosRecortados. A text shaped like the
    // format's own escapes ("_x0041_") is written so that it reads back as typed.
    bool AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    int TextosRecortados() const { return recortados_; }
    static constexpr int MaxCaracteresCelda = 32767;
    // What an export says once when it wrote some text cut.
    static inline const QString AvisoTextosRecortados =
        QStringLiteral("Algunos textos superan los 32.767 caracteres que admite una celda de Excel: se ha exportado "
                       "su principio.");
    // A text that is not a number is written as text.
    bool AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    // Decimal point ".".
    bool AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    bool AsignarValorCeldaNumeroMasivo(int IndiceFila, int IndiceColumna, double Valor);
    // "dd/mm/yyyy"; a text that is not a date is written as text.
    bool AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    // A valid date, without the text's round trip.
    bool AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, QDate Valor);
    // "hh:nn:ss".
    bool AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    bool CerrarFilaMasivo();
    bool CerrarDatosHoja();
    bool CerrarDocumentoMasivo(QString &msgError);

    // A one-sheet workbook described by three texts of one brace notation
    // (unquoted names, texts in double quotes escaped by "\", lists in
    // brackets). Estilos: Fuentes, Bordes and FormatosCelda, a cell's Estilo
    // indexing the last. Datos: "{Celdas:[{Id: "A1", Valor: "...", Estilo: 0}, ...]}".
    // Opciones: CeldasAgrupadas (Desde/Hasta ranges) and ColumnasAutoFit,
    // which sizes each column by its longest text outside merged ranges. A
    // value in the program's "#,##0.00" shape becomes a number cell, a
    // "dd/mm/yyyy" one a date cell; any other stays text. Written whole or not
    // at all; false with the reason in msgError.
    bool CrearDocumento_2(const QString &NombreArchivo, const QString &Estilos, const QString &Datos,
                          const QString &Opciones, QString &msgError);

private:
    bool Abrir(const QString &NombreArchivo, bool MemoriaConstante, QString &msgError);
    struct Libro;
    std::unique_ptr<Libro> libro_;
    int recortados_ = 0;
};

// The text of a cell as the workbook stores it: every "_xHHHH_" (the format's
// escape of a character) has its "_" escaped as "_x005F_".
QString EscaparTextoCeldaExcel(const QString &Texto);

class bcUtilidades
{
public:
    // The signature of the gateway's "HMAC_SHA256_V1": the operation's key is
    // the operation text (UTF-8, zero-padded to 8 bytes) encrypted by 3DES-CBC
    // with a zero IV under the Base64-decoded merchant key (24 bytes); the
    // signature is the Base64 of the HMAC-SHA256 of the text's UTF-8 bytes
    // under that key. Empty when the merchant key is not Base64 of 24 bytes.
    static QString CalcularSHA256(const QString &texto, const QString &textoOperacion, const QString &Clave);
};

class bcQVNPDFCreator
{
public:
    virtual ~bcQVNPDFCreator() = default;
    // Signs the source into the destination (written whole or not at all)
    // with the certificate of that thumbprint, the visible signature at X1,Y1,
    // X2,Y2 in points from the bottom-left of page 1. False with the reason in
    // msgError; nothing is raised.
    virtual bool FirmarPDF(const QString &PathArchivoPDFOrigen, const QString &PathArchivoPDFDestino,
                           const QString &HuellaDigitalCertificado, bool EsFirmaVisible, int X1, int Y1, int X2, int Y2,
                           QString &msgError);
    // The signer the program uses; tests install another.
    static bcQVNPDFCreator &Instancia();
    static void SetInstancia(bcQVNPDFCreator *firmante);
    // Finds a certificate with its private key by thumbprint (the program
    // installs the company's store); nothing when no certificate has it.
    using TBuscadorCertificados = std::function<std::optional<TCertificadoDigital>(const QString &Huella)>;
    static TBuscadorCertificados &BuscadorCertificados();
};

} // namespace qvn
