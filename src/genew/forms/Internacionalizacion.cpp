#include "Internacionalizacion.h"

#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <cmath>

namespace qvn {

void SetInternacionalizacion(TComponent *Componente, const QString &Idioma)
{
    const QString idioma = Idioma.isEmpty() ? SesionAplicacion.IdiomaAplicacion : Idioma;
    if (!Componente || idioma.isEmpty() || !ModuloDatos)
        return;
    const auto traducir = [&idioma](const QString &Texto) {
        return Texto.isEmpty() ? Texto : ModuloDatos->GetMsgIdioma(Texto, {}, idioma);
    };
    if (auto *form = dynamic_cast<TForm *>(Componente))
        form->SetCaption(traducir(form->Caption()));
    for (int i = 0; i < Componente->ComponentCount(); ++i) {
        TComponent *c = Componente->Components(i);
        for (const char *propiedad : {"Caption", "Hint", "ReportTitle"}) {
            const QString nombre = QLatin1String(propiedad);
            if (!ExistePropiedad(c, nombre))
                continue;
            const QVariant valor = LeerPropiedad(c, nombre);
            if (valor.typeId() == QMetaType::QString && !valor.toString().isEmpty())
                AsignarPropiedad(c, nombre, traducir(valor.toString()));
        }
        if (auto *grid = dynamic_cast<TDBGrid *>(c)) {
            for (int k = 0; k < grid->Columns().Count(); ++k) {
                TColumnTitle &titulo = grid->Columns().Items(k)->Title();
                titulo.SetCaption(traducir(titulo.Caption()));
            }
        } else if (auto *lista = dynamic_cast<TListView *>(c)) {
            QTreeWidgetItem *cabecera = lista->headerItem();
            for (int k = 0; cabecera && k < cabecera->columnCount(); ++k)
                cabecera->setText(k, traducir(cabecera->text(k)));
        }
    }
}

void OnGetTextFloat(TField *Sender, QString &Text, bool /*DisplayText*/)
{
    if (!Sender)
        return;
    double valor = Sender->AsFloat();
    if (!std::isfinite(valor))
        valor = 0;
    const QString formato =
        Sender->DisplayFormat().isEmpty() ? SesionAplicacion.PlantillaNumerica : Sender->DisplayFormat();
    Text = DisplayFloat(formato, valor);
}

} // namespace qvn
