extern int annotate_placeholder;
