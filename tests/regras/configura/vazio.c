int korva_vazio(void) {
    return 0;
}
