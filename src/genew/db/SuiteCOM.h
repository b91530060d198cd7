// The calls the system makes into the suite's shared library: bulk writing
// of a one-sheet .xlsx workbook row by row (bcExcel, over libxlsxwriter), and
// PDF signing (bcQVNPDFCreator), whose first implementation reports that
// signing is not available until certificates are supported.
#pragma once

#include <QString>
#include <memory>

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
    bool AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    // Decimal point ".".
    bool AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    // "dd/mm/yyyy".
    bool AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    // "hh:nn:ss".
    bool AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    bool CerrarFilaMasivo();
    bool CerrarDatosHoja();
    bool CerrarDocumentoMasivo(QString &msgError);

private:
    struct Libro;
    std::unique_ptr<Libro> libro_;
    int recortados_ = 0;
};

// The text of a cell as the workbook stores it: every "_xHHHH_" (the format's
// escape of a character) has its "_" escaped as "_x005F_".
QString EscaparTextoCeldaExcel(const QString &Texto);

class bcQVNPDFCreator
{
public:
    virtual ~bcQVNPDFCreator() = default;
    virtual bool FirmarPDF(const QString &PathArchivoPDFOrigen, const QString &PathArchivoPDFDestino,
                           const QString &HuellaDigitalCertificado, bool EsFirmaVisible, int X1, int Y1, int X2, int Y2,
                           QString &msgError);
    // The signer the program uses; a later implementation replaces it.
    static bcQVNPDFCreator &Instancia();
    static void SetInstancia(bcQVNPDFCreator *firmante);
};

} // namespace qvn
