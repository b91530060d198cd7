// A custom report as it is stored: one FILTRO row of the group
// "GeneradorInformes" whose Instrucciones hold the definition as Key=Value
// lines (seven lists, the column widths, the layout and who sees it). The
// lists, widths and layout texts are read and written only here; so is the
// text file a report is exported to and imported from.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qvn {

inline const QString GrupoGeneradorInformes = QStringLiteral("GeneradorInformes");
inline const QString GrupoConsultasSQL = QStringLiteral("SQL");

struct TDefinicionInforme
{
    QStringList Tablas;
    QStringList Columnas;
    QStringList Restricciones;
    QStringList Ordenacion;
    QStringList Vinculos;
    QStringList Grupos;
    QStringList Sumatorios;
    QString FormatoColumnas;
    QString Opciones;
    QString UsuariosAutorizados;
    QString AplicacionesContenedoras;

    bool operator==(const TDefinicionInforme &) const = default;
};

// A list value: every item followed by ","; with EscaparComas (columns and
// restrictions) the commas inside an item are written "[coma]". Items of the
// other lists that hold a comma come back split: the stored format keeps it.
QString TextoListaInforme(const QStringList &Elementos, bool EscaparComas);
QStringList ListaInformeDeTexto(const QString &Valor, bool EscaparComas);

// The Instrucciones text: the eleven keys in their order, lines by CR LF.
QString TextoInstrucciones(const TDefinicionInforme &Definicion);
// Each key by name (case ignored); a missing key reads empty.
TDefinicionInforme DefinicionDeInstrucciones(const QString &Instrucciones);

// The stored widths as entries ("-1" or a percentage in the workstation's
// number format), only when there is one entry per column; else none.
QStringList EntradasFormatoColumnas(const QString &FormatoColumnas, int NumeroColumnas);

// The layout options (Opciones).
struct TOpcionesInforme
{
    bool FormatoFicha = false;
    int NumeroColumnasFicha = 1;
    int NumeroLineasMemoFicha = 3;
    bool OrientacionApaisada = false;
    bool SepararPorPaginas = false;
};
TOpcionesInforme OpcionesInformeDeTexto(const QString &Opciones);
QString TextoOpcionesInforme(const TOpcionesInforme &Opciones);

// The printable width of the page in millimetres.
inline int AnchoPaginaMilimetros(bool Apaisada)
{
    return Apaisada ? 297 : 210;
}

// The export file of a report: the data module's Name=Value lines (line
// breaks of values as "·") written in Windows-1252. False with the reason
// when a character has no byte in that code page or the file cannot be written.
inline const QString ArchivoExportacionInforme = QStringLiteral("INFORME.TXT");
bool EscribirArchivoWindows1252(const QString &Archivo, const QString &Texto, QString &Error);

// The row read back from an export file: Descripcion, Filtro and
// Instrucciones by key, "·" turned back into CR LF.
struct TRegistroInforme
{
    QString Descripcion;
    QString Filtro;
    QString Instrucciones;
};
TRegistroInforme RegistroInformeDeExportacion(const QByteArray &Contenido);

} // namespace qvn
