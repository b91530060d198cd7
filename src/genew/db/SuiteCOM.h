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
    bool AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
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
};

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
