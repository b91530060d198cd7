// Scripted answers for the general search dialog: what a user does in it
// (type a search, then choose the row whose column holds a value) as a
// modal-script answer, recording what the dialog was opened with.
#pragma once

#include <genew/search/Genebusg.h>
#include <platform/data/ClientDataSet.h>
#include <platform/ui/ModalScript.h>

#include <gtest/gtest.h>

namespace qvn::test {

// What the dialog showed when it was answered.
struct TBusquedaVista
{
    QString NombreTabla;
    QString FiltroRestrictivo;
    QString TextoInicial;
    QStringList Filas; // the first column of every row read
};

// Types Texto (none when null) and searches, then accepts the row whose
// Campo holds Valor; cancels when no row holds it.
inline TModalScript::TAnswer ElegirEnBusqueda(const QString &Texto, const QString &Campo, const QVariant &Valor,
                                              TBusquedaVista *Vista = nullptr)
{
    return [=](TForm &Form) {
        auto *dialogo = dynamic_cast<TfGENEBUSG *>(&Form);
        ASSERT_TRUE(dialogo) << Form.Name().toStdString();
        if (Vista) {
            Vista->NombreTabla = dialogo->NombreTabla;
            Vista->FiltroRestrictivo = dialogo->FiltroRestrictivo;
            Vista->TextoInicial = dialogo->TextoABuscar->Text();
        }
        if (!Texto.isNull()) {
            dialogo->TextoABuscar->SetText(Texto);
            dialogo->pbBuscar->Click();
        }
        TClientDataSet *filas = dialogo->ClientDataSet1;
        if (Vista && filas->Active()) {
            Vista->Filas.clear();
            for (filas->First(); !filas->Eof(); filas->Next())
                Vista->Filas << filas->Fields(0)->AsString();
        }
        if (filas->Active() && filas->Locate(Campo, Valor))
            dialogo->pbAceptar->Click();
        else
            dialogo->pbCancelar->Click();
    };
}

} // namespace qvn::test
