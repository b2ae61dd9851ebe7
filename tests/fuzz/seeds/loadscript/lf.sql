A;
B;
  /  


C
