// What the data module and the shell's services put into the field-list
// viewer and the INI-record editor and read back, without depending on the
// dialogs: the dialogs' layer installs the routines that show them
// (TModuloDatos::Ganchos()), and tests script them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

// The field-list viewer (TfGENEVLIS): rows name/value under the header
// "Campo"/"Valor"; the first FilasFijas rows are not editable.
struct TPeticionVisorCampos
{
    struct TFila
    {
        QString Campo;
        QString Valor;
    };
    QString Modo; // "VisorCampos", "VisorCamposUsuario" or "VisorAgregarDatos"
    QString Caption;
    QString Opciones;
    QList<TFila> Filas;
    int FilasFijas = 0;
    // Lines table>field>values>options, and name + "ÿ" + memo text ("·" for line breaks).
    QStringList ListaTablasConexion;
    QStringList ListaCamposMemo;
};

// The INI-record editor (TfGENERINI): one row per Name=Value line.
struct TPeticionRegistroINI
{
    struct TFila
    {
        QString Nombre;
        QString Valor;
    };
    QString Caption;
    QString Descripcion;
    QString TituloNombre;
    QString TituloValor;
    // Left, top, width and height; 0 keeps the form's own, left and top 0 centre it.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    QList<TFila> Filas;
    // Name=option lines of the shown rows: a comma list (a pick list),
    // "ELLIPSIS", or "ELLIPSIS_VALORES:" + a comma list whose values among
    // the row's current ones carry a "*" after them.
    QStringList OpcionesLineas;
};

} // namespace qvn
