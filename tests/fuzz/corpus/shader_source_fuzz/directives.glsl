@keywords A B
@pass one blend=add cull=back ztest=on zwrite=off
@pass two blend=premul
@common
uniform float k;
@include lib.glsl
@vertex
void main(){}
@fragment
void main(){}
