// The composer of printed documents: runs a print format over the header
// rows of one or several documents and their lines, and draws every page on a
// surface (TLienzoImpreso). It owns the layout state of a run (margins,
// compression, body area, labels per sheet, continuous forms, carry-over
// totals, memo continuation rows, text-mode print head) and has no widgets;
// the print form feeds it from its temporary tables and chooses the surface.
//
// Positions are page units: millimetres × compression in graphic mode,
// columns (2.54 mm) and lines (25.4 / 6 mm) in text mode. Everything that
// needs the database or the user goes through TServiciosComposicion, so the
// composer runs the same under the form, the command-line tool and tests.
#pragma once

#include <genew/printing/FormatoImpreso.h>
#include <genew/printing/LienzoImpreso.h>

#include <platform/rtl/FieldTypes.h>

#include <QHash>
#include <QVariant>

#include <functional>

namespace qvn {

struct TColumnaImpreso
{
    QString Nombre;
    TFieldType Tipo = TFieldType::ftString;
};

// A temporary table of a print: its columns and rows (values by column).
class TTablaImpreso
{
public:
    QList<TColumnaImpreso> Columnas;
    QList<QVariantList> Filas;

    int Columna(const QString &Nombre) const;
    void AgregarColumna(const QString &Nombre, TFieldType Tipo);
    // Appends a row from values by column name (missing columns are null).
    void AgregarFila(const QVariantHash &Valores);
};

// A row of the table IMPRESO.
struct TDefinicionImpreso
{
    QString Codigo;
    QString Descripcion;
    QString Modo; // "Grafico", "Texto", "ASCII", "MSWord"
    QString Formato;
    QString ImpresoraPorDefecto;
    QString ControlImpresion;
    QString TablaControlImpresion;
    QString Instrucciones;
};

// What the composer asks of its caller; every member has a default that
// needs no database.
struct TServiciosComposicion
{
    // The format of a code; false when it does not exist.
    std::function<bool(const QString &Codigo, TDefinicionImpreso &Definicion)> BuscarImpreso;
    // Whether a document may be printed (print control); called once per document.
    std::function<bool(const TDefinicionImpreso &Formato, const TTablaImpreso &Cabecera, int Fila)> ControlImpresionOK;
    // The standard number mask of a field name.
    std::function<QString(const QString &NombreCampo)> Plantilla;
    // The row of a connected table for a record, as one row holding the column a reference names
    // ("Tabla.Campo" or "Tabla.Relacion.Campo") with its type; false when no row is found.
    std::function<bool(const QString &Referencia, const TTablaImpreso &Tabla, int Fila, TTablaImpreso &Conectado)>
        RegistroConexion;
    // The analysis group of a row (its key ClaveTabla) of a table in a category; empty when none.
    std::function<QString(const QString &NombreTabla, const QString &CategoriaGrupo, const QString &ClaveTabla)>
        GrupoAnalisisDelDato;
    // A text in another language.
    std::function<QString(const QString &Texto, const QString &Idioma)> Traducir;
    QString NombreEmpresa;
    // Relative picture paths are found here; a path taken from document data never leaves it.
    QString DirectorioTrabajo;
    // The company is under TicketBAI (general parameter TieneTicketBAI "SI"); TieneSDH likewise.
    bool TieneTicketBAI = false;
    bool TieneSDH = false;
};

class TComposicionImpreso
{
public:
    static constexpr int MaxPaginas = 10000;
    static constexpr int PaginasAviso = 25;

    enum class TResultado
    {
        Compuesto,
        SinFormato,         // "¡El formato del Impreso no está definido!"
        FormatoInexistente, // "¡No existe el formato del Impreso!"
        SinDatos,           // "¡No hay datos para procesar!"
        Cancelado
    };

    TComposicionImpreso();

    // The run's set-up, as the caller's globals give it.
    QString FormatoImpreso;
    QString MarcaAguaImpreso;
    bool Simulacion = false; // FormularioSimulacionImpreso "fGENEIMPR": field names instead of values
    bool ImpresionDirecta = false;
    bool Impresora = false;                       // Dispositivo "Impresora"; else "Pantalla" (preview or PDF)
    bool AvisarPaginas = false;                   // ask once past 25 pages (the preview keeps page bitmaps)
    bool ImprimirDocumentoDePaginaActual = false; // only the document ClaveSoloDocumento
    QString ClaveSoloDocumento;                   // the document of the preview's current page
    TServiciosComposicion Servicios;

    TTablaImpreso Cabecera;
    TTablaImpreso Lineas;
    // Columns of the lines table that hold the document key (its master fields).
    QStringList CamposMaestros;
    // The lines' columns that hold each master field when they are named
    // otherwise (a detail's index fields); empty: the same names.
    QStringList CamposDetalle;
    // Columns of the header's key (index "Clave1"); they name the pages' documents.
    QStringList CamposClave;

    // The run: composes every document on the surface; messages go to the message service.
    TResultado ProcesarImpreso(TLienzoImpreso &Lienzo);

    // State after a run.
    int ContadorPaginas = 0;
    QStringList ListaClavesTemporal; // the document key of each page
    TDefinicionImpreso FormatoActual;
    TFormatoImpreso Instrucciones;
    bool EsModoTexto = false;
    QSizeF Pagina{210, 297};

    // Makes the format the current one: its mode and page size.
    void CargarFormatoImpreso(const TDefinicionImpreso &Definicion);
    // Reads the current format's instructions into the section lists and
    // runs its "[SISTEMA]" lines (margins, line area, labels per sheet).
    void CargarInstrucciones();
    // Runs one instruction line on the current surface.
    void EjecutarInstruccion(const QString &Linea);
    // The document key of a header row, its key columns' texts joined by "|".
    QString ClaveDocumento(int Fila) const;

    // The format's connected tables ("Conexion" lines: table, optionally "."
    // and a relation, ">" and up to four key specifications) and analysis
    // groups (name ";" table "," category "," key field), in format order.
    QStringList ListaConexion;
    QStringList ListaGruposAnalisis;
    // "GrupoAnalisis" followed by one or two digits, not 0.
    static bool EsGrupoAnalisis(const QString &Nombre);
    // The group of a row for the format's analysis group of that name; empty when none.
    QString ValorGrupoAnalisis(const QString &Nombre, const TTablaImpreso &Tabla, int Fila) const;

    // Layout state (public for the form and tests).
    double MargenX = 0, MargenY = 0, CompresionX = 1, CompresionY = 1;
    int InicioLineas = 0, FinLineas = 0, FinLineasContinuo = 9999, AlturaLinea = 0;
    int NumeroLinea = 0, NumeroLineasMax = 0, NumeroLineasMaxContinuo = 0;
    int NumColumnasX = 1, NumColumnasY = 1;
    double MedidasX = 0, MedidasY = 0;
    int NumeroImpresosPorHoja = 1, ContadorImpresosPorHoja = 2, PosicionContadorImpresosPorHoja = 1;
    bool EstaProcesandoLineas = false, EstaProcesandoPie = false;
    int PosYModoTexto = 0;
    int NumeroPagina = 0, NumeroCopias = 0, NumeroCopia = 1;
    QStringList CamposSuma;
    QList<double> Sumas;

    double PosicionX(double X) const;
    double PosicionY(double Y) const;

private:
    struct TRegistro
    {
        const TTablaImpreso *Tabla = nullptr;
        int Fila = -1;
    };

    TResultado Abortar(TResultado Resultado);
    void ComponerDocumento();
    void NuevaHoja();
    void SiguienteCelda();
    void EjecutarSeccion(const QStringList &Seccion);
    void ImprimirCabecera();
    void ImprimirLinea();
    void ImprimirPieSeccion(const QStringList &Seccion);
    void ImprimirPieSumaYSigue();
    void ImprimirPie();
    void ImprimirPiePagina();
    void ExtenderMarcoCuerpo(int Distancia);
    QStringList DesplazarLineas(const QStringList &Seccion, int Distancia, bool Subir, int *Maximo = nullptr) const;
    void ExpandirMemosLineas();
    void BloqueTicketBAI();

    // Elements.
    void ImprimirTexto(double X, double Y, double Ancho, QString Texto, QString Alineacion);
    void ImprimirVariable(const TInstruccion &I);
    void ImprimirCampo(const TInstruccion &I);
    void ImprimirMemo(double X, double Y, double Ancho, const QString &Texto, int Maximo, const QString &Alineacion,
                      const QString &Columna, bool DeLineas);
    void ImprimirExpresion(const TInstruccion &I);
    void ImprimirSuma(const TInstruccion &I);
    void AsignarFuente(const TInstruccion &I);
    void DibujarRectangulo(const TInstruccion &I);
    void DibujarLinea(const TInstruccion &I);
    void DibujarGrafico(double X1, double Y1, double X2, double Y2, const QImage &Imagen);
    void DibujarGrafico(const TInstruccion &I);
    void DibujarCodigoBarras(const TInstruccion &I);
    void DibujarCodigoQR(const TInstruccion &I);
    void DibujarDataMatrix(const TInstruccion &I);
    void DibujarCodigo2D(const TInstruccion &I, bool QR);
    void EnviarCodigosASCII(const QString &Valor);
    void ImprimirConcatenacion(const TInstruccion &I);
    void IniciarSuma(const QString &Campo);
    void EnviarTextoImpresora(const QString &Texto);
    QString AplicarEtiquetasTexto(const QString &Texto, TFuenteImpreso &Fuente) const;

    // Values of the current record.
    TRegistro Actual() const;
    bool TieneColumna(const TRegistro &R, const QString &Columna) const;
    QVariant Valor(const TRegistro &R, const QString &Columna) const;
    QString TextoColumna(const TRegistro &R, const QString &Columna, const QString &Mascara, bool ConMascara) const;
    // A column's text as a Camp element formats it (masks of fields 5 to 7).
    QString TextoCampo(const TInstruccion &I, const TRegistro &R, const QString &Columna) const;
    // A connected column's value (",n" takes its n-th ";"-part); empty when no row is found.
    QVariant ValorCampoConexion(const QString &Referencia, const TRegistro &R,
                                TTablaImpreso *Conectado = nullptr) const;
    void ImprimirCampoConexion(const TInstruccion &I, const TRegistro &R);
    QString EvaluarConcatenacion(const QString &Texto, const TRegistro &R, bool *Falta = nullptr) const;
    int LineaMemoActual() const;

    // Page units to millimetres and device pixels.
    double MMX(double U) const;
    double MMY(double U) const;
    double AnchoDispositivo(double U) const;

    TLienzoImpreso *FLienzo = nullptr;
    int FFilaCabecera = -1;
    int FFilaLinea = -1;
    QList<int> FLineasDocumento; // rows of the lines table of the document, in order
    int FIndiceLinea = -1;
    bool FPrimeraHoja = true;
    bool FCancelado = false;
    bool FAvisoContestado = false;
    QString FInstruccion;
    QStringList FPieSumaYSigueCargado;
    // Instruction lines repeat on every line and page: each is split once (per delimiter).
    TInstruccion InstruccionDividida(const QString &Linea);
    QHash<QString, TInstruccion> FInstruccionesDivididas;
    QChar FDelimitadorDivididas;
};

// A value of a print table as a field shows it as text: dates and times as the
// system writes them, numbers with the system's decimal separator, nothing for
// null or binary values.
QString TextoValorImpreso(const TTablaImpreso &Tabla, int Fila, int Columna);

} // namespace qvn
